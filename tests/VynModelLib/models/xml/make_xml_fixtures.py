#!/usr/bin/env python3
"""Writes nested.xml, a document of nested same-named elements, attributes
and number texts, and nested_values.txt: for every value the XML input is
expected to make, the XPath of its node, its class and its elements, found
here independently with ElementTree and the token rules as regular
expressions. Run once; the outputs are committed."""
import random
import re
import xml.etree.ElementTree as ET

random.seed(81)
FLOAT = re.compile(r"[-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?")
INT = re.compile(r"[-+]?[0-9]+")


def classify(text):
    """(class, elements) of a text with " " as the separation pattern."""
    if text == "" or text[-1] in " \t\n\v\f\r":
        return "VynString", [text]
    tokens = text.split()
    kinds = []
    for t in tokens:
        if INT.fullmatch(t) and -2**31 <= int(t) < 2**31:
            kinds.append("i")
        elif INT.fullmatch(t) or FLOAT.fullmatch(t):
            kinds.append("f")
        else:
            return "VynString", [text]
    if all(k == "i" for k in kinds):
        return "VynInt", [str(int(t)) for t in tokens]
    return "VynFloat", [repr(float(t)) for t in tokens]


def number_text():
    kind = random.random()
    if kind < 0.4:
        return " ".join(str(random.randint(-10**6, 10**6)) for _ in range(random.randint(1, 4)))
    if kind < 0.8:
        return " ".join(repr(round(random.uniform(-1e4, 1e4), random.randint(0, 7)))
                        for _ in range(random.randint(1, 4)))
    return random.choice(["t&u", "a<b", "x y", "1.", "+", "word"])


def build(parent, depth):
    for _ in range(random.randint(2, 3)):
        name = random.choice(["item", "item", "val"])
        child = ET.SubElement(parent, name)
        if random.random() < 0.4:
            child.set("w", number_text())
        if depth < 3 and random.random() < 0.6:
            child.text = "\n" + "  " * (depth + 1)
            build(child, depth + 1)
        else:
            child.text = number_text()
        child.tail = "\n" + "  " * depth


def xpath_steps(parent, prefix, out):
    names = [c.tag for c in parent]
    seen = {}
    for c in parent:
        seen[c.tag] = seen.get(c.tag, 0) + 1
        step = "%s/*[local-name()='%s']" % (prefix, c.tag)
        if names.count(c.tag) > 1:
            step += "[%d]" % seen[c.tag]
        for key, value in c.attrib.items():
            out.append(("attribute", "%s/@*[local-name()='%s']" % (step, key), value))
        own = [t for t in [c.text] + [g.tail for g in c] if t is not None]
        first = next((t for t in own if t.strip(" \t\n\v\f\r")), None)
        if first is not None:
            out.append(("content", step, first))
        xpath_steps(c, step, out)


root = ET.Element("data")
root.text = "\n  "
build(root, 1)
# An element with its own text and a child element: saving keeps the child.
mixed = ET.SubElement(root, "mixed")
mixed.text = "5"
sub = ET.SubElement(mixed, "sub")
sub.text = "6"
mixed.tail = "\n"
ET.ElementTree(root).write("nested.xml", encoding="UTF-8", xml_declaration=True)

entries = []
top = "/*[local-name()='data']"
xpath_steps(root, top, entries)
with open("nested_values.txt", "w") as f:
    for table, xpath, text in entries:
        cls, elements = classify(text)
        f.write("%s\t%s\t%s\t%s\n" % (table, xpath, cls, "\x1f".join(elements)))
