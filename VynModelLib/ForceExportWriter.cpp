/*
 * Streams named values to an open file, either as XML elements or as plain name=value lines, with
 * the form chosen once at construction. The public calls write the name and punctuation and leave
 * numbers and strings to a few private helpers, so number format and escaping are each decided in
 * one place. Output appears in call order and no stack of open elements is kept, so the caller
 * must pair each opening call with a Close of the same name. Strings are escaped in the XML form,
 * while element names are printed as given.
 */
#include "VynModelLib/ForceExportWriter.h"

#include "VynScript/ClassDocExport.h"

// The stored format is handed straight to fprintf with one double, so it must contain exactly one
// conversion, and that one must suit a double.
void AForceExportWriter::Number(double value) { std::fprintf(file_, numberFormat_, value); }

void AForceExportWriter::Text(const std::string& text) {
  // Binding to a const reference keeps the result of the conditional alive until the write, even
  // when it is a temporary.
  const std::string& shown = xml_ ? XmlEscape(text) : text;
  // Written by length and not as a format, so a percent sign in the text stays an ordinary
  // character.
  std::fwrite(shown.data(), 1, shown.size(), file_);
}

void AForceExportWriter::Attribute(const char* name, const std::string& value) {
  std::fprintf(file_, " %s=\"", name);
  Text(value);
  std::fputc('"', file_);
}

void AForceExportWriter::NumberAttribute(const char* name, double value) {
  std::fprintf(file_, " %s=\"", name);
  Number(value);
  std::fputc('"', file_);
}

void AForceExportWriter::Declaration() {
  if (xml_) std::fputs("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n", file_);
}

// Both formats take the same arguments in the same order, which lets one call serve either form;
// the other one-line elements rely on this too.
void AForceExportWriter::Open(const char* name) { std::fprintf(file_, xml_ ? "<%s>\n" : "%s:\n", name); }

void AForceExportWriter::OpenCounted(const char* name, size_t count) {
  std::fprintf(file_, xml_ ? "<%s count=\"%zu\">\n" : "%s(%zu):\n", name, count);
}

// The plain form ends a block with an empty line and leaves the name unused.
void AForceExportWriter::Close(const char* name) {
  if (xml_) {
    std::fprintf(file_, "</%s>\n", name);
  } else {
    std::fputc('\n', file_);
  }
}

void AForceExportWriter::Item(const char* name, size_t index) {
  std::fprintf(file_, xml_ ? "<%s index=\"%zu\">\n" : "%s[%zu]:\n", name, index);
}

// The attributes appear in both forms: index 2 with text abc gives Name[2] type="string"
// value="abc": in the plain one.
void AForceExportWriter::NamedItem(const char* name, size_t index, const std::string& text) {
  std::fprintf(file_, xml_ ? "<%s index=\"%zu\"" : "%s[%zu]", name, index);
  Attribute("type", "string");
  Attribute("value", text);
  std::fputs(xml_ ? ">\n" : ":\n", file_);
}

void AForceExportWriter::Float(const char* name, double value) {
  if (xml_) {
    std::fprintf(file_, "<%s type=\"float\"", name);
    NumberAttribute("value", value);
    std::fputs("/>\n", file_);
    return;
  }
  std::fprintf(file_, "%s=", name);
  Number(value);
  std::fputs(";\n", file_);
}

void AForceExportWriter::String(const char* name, const std::string& text) {
  if (xml_) {
    std::fprintf(file_, "<%s type=\"string\"", name);
    Attribute("value", text);
    std::fputs("/>\n", file_);
    return;
  }
  std::fprintf(file_, "%s=", name);
  Text(text);
  std::fputs(";\n", file_);
}

void AForceExportWriter::Int(const char* name, long long value) {
  std::fprintf(file_, xml_ ? "<%s type=\"int\" value=\"%lld\"/>\n" : "%s=%lld;\n", name, value);
}

// Finishes the element whose start the Vector overloads have written without closing the tag. In
// the plain form the components 1, 2, 3 follow the name as =1;2;3; in the number format.
void AForceExportWriter::VectorBody(const double v[3]) {
  if (xml_) {
    NumberAttribute("x", v[0]);
    NumberAttribute("y", v[1]);
    NumberAttribute("z", v[2]);
    std::fputs("/>\n", file_);
    return;
  }
  std::fputc('=', file_);
  for (int i = 0; i < 3; ++i) {
    Number(v[i]);
    std::fputc(';', file_);
  }
  std::fputc('\n', file_);
}

void AForceExportWriter::Vector(const char* name, const double v[3]) {
  std::fprintf(file_, xml_ ? "<%s type=\"vector\"" : "%s", name);
  VectorBody(v);
}

void AForceExportWriter::Vector(const char* name, size_t index, const double v[3]) {
  std::fprintf(file_, xml_ ? "<%s type=\"vector\" index=\"%zu\"" : "%s[%zu]", name, index);
  VectorBody(v);
}

// Entry (r, c) is m[3 * r + c], so row 1, column 2 is m[5]. The plain form puts commas between
// columns and a semicolon after each row, as in a,b,c;d,e,f;g,h,i;.
void AForceExportWriter::Matrix(const char* name, const double m[9]) {
  if (xml_) {
    std::fprintf(file_, "<%s type=\"matrix\" nRow=\"3\" nCol=\"3\">\n", name);
    for (int r = 0; r < 3; ++r) {
      std::fputs("<TR>", file_);
      for (int c = 0; c < 3; ++c) {
        std::fputs("<TD>", file_);
        Number(m[3 * r + c]);
        std::fputs("</TD>", file_);
      }
      std::fputs("</TR>\n", file_);
    }
    std::fprintf(file_, "</%s>\n", name);
    return;
  }
  std::fprintf(file_, "%s=", name);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (c > 0) std::fputc(',', file_);
      Number(m[3 * r + c]);
    }
    std::fputc(';', file_);
  }
  std::fputc('\n', file_);
}

// The text is not escaped; in the XML form it must not contain a double hyphen, which XML forbids
// inside comments.
void AForceExportWriter::Comment(const char* text) { std::fprintf(file_, xml_ ? "<!-- %s -->\n" : "%s\n", text); }
