// The force export of an inverse-dynamics run: a segment driven along x and
// about z with a known push and its driver reactions, and a second, held
// segment. The segment state is checked against the closed form of the
// motion, the forces against Newton's law on the segment, both forms of the
// file against each other, and the XML form with libxml2.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechOutputFile.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using mechstudytest::MechStudyTest;

// Seg moves as r = (0.5 t + 0.2 t², 0, 1) and turns about z by 0.3 t; Held
// stays where it starts. Push acts on Seg's origin with F = (1, 2, 3).
const char* const kModel = R"(
Main = {
  VynFolder Model = {
    VynFixedRefFrame Turned = { Axes = {{1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, {0.0, 1.0, 0.0}}; };
    VynFixedRefFrame Frame = { Origin = {1.0, 2.0, 3.0}; Axes = {{0.0, -1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}; };
    VynSeg Seg = { Mass = 3.0; Jii = {0.1, 0.2, 0.3}; sCoM = {0.0, 0.0, 0.0}; r0 = {0.0, 0.0, 1.0};
      VynRefNode Mesh = { sRel = {0.1, 0.0, 0.0}; }; };
    VynSeg Held = { Mass = 2.0; Jii = {0.1, 0.1, 0.1}; r0 = {0.0, 1.0, 0.0};
      VynRefNode Node = { sRel = {0.0, 0.2, 0.0}; }; };
    VynKinLinear Lin = { VynRefFrame &F = Main.Model.Seg; };
    VynKinRotational Rot = { VynRefFrame &F = Main.Model.Seg; Type = RotVector; };
    VynKinEqPolynomialDriver LinDrv = { VynKinMeasure &L = Main.Model.Lin; PolyCoef = {{0.0, 0.5, 0.2}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}; };
    VynKinEqPolynomialDriver RotDrv = { VynKinMeasure &R = Main.Model.Rot; PolyCoef = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.3}}; };
    VynKinLinear HeldLin = { VynRefFrame &F = Main.Model.Held; };
    VynKinRotational HeldRot = { VynRefFrame &F = Main.Model.Held; Type = RotVector; };
    VynKinEq Hold = { VynKinMeasure &L = Main.Model.HeldLin; VynKinMeasure &R = Main.Model.HeldRot; };
    VynForce Push = { VynKinLinear &L = Main.Model.Lin; F = {1.0, 2.0, 3.0}; };
  };
  VynMechStudy Study = { VynFolder &Model = Main.Model; Gravity = {0.0, 0.0, -9.81}; nStep = 3; tEnd = 1.0;
    Kinematics = { SolverType = KinSolOff; };
    STUDYEXTRA
    VynMechOutputFileForceExport Export = { FileName = "FILE"; EXPORT };
  };
};)";

// Seg's mass and the study's gravity as written in kModel. The expected forces are computed from
// these two, so a change in the model text has to be made here as well.
constexpr double kMass = 3.0;
constexpr double kGravity = -9.81;

// Closed-form state of Seg in global coordinates. The axes are stored row by row, with the
// segment's own axes in the columns.
struct Motion {
  double r[3], rDot[3], rDDot[3], axes[9], omega[3];
};

// Differentiates the driver polynomials by hand: the position coefficients {0, 0.5, 0.2} give the
// speed 0.5 + 0.4 t and the constant acceleration 0.4. At t = 1 that is x = 0.7, speed 0.9 and a
// turn of 0.3 rad. The values follow PolyCoef in kModel and must change with it.
Motion SegMotion(double t) {
  const double c = std::cos(0.3 * t), s = std::sin(0.3 * t);
  return {{0.5 * t + 0.2 * t * t, 0.0, 1.0},
          {0.5 + 0.4 * t, 0.0, 0.0},
          {0.4, 0.0, 0.0},
          {c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0},
          {0.0, 0.0, 0.3}};
}

/// One element of the XML document: its name, attributes and children.
struct Node {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<Node> children;
  std::string text;

  // The count nth goes down only on a child whose name matches, because && evaluates the decrement
  // last. Child("F", 2) therefore finds the third F whatever stands between them. The result
  // points into children, so it is valid only while this node lives unchanged; nullptr means there
  // are too few matches.
  const Node* Child(const std::string& wanted, size_t nth = 0) const {
    for (const Node& child : children) {
      if (child.name == wanted && nth-- == 0) return &child;
    }
    return nullptr;
  }
  // Pointers to the matching children in document order, with the same lifetime as those from
  // Child.
  std::vector<const Node*> All(const std::string& wanted) const {
    std::vector<const Node*> out;
    for (const Node& child : children)
      if (child.name == wanted) out.push_back(&child);
    return out;
  }
  // A missing attribute throws from at() and a value that is no number throws from stod, so a
  // malformed element ends the test instead of reading as zero.
  double Number(const char* attribute = "value") const { return std::stod(attributes.at(attribute)); }
  std::vector<double> Vector() const { return {Number("x"), Number("y"), Number("z")}; }
  // Flattens rows of cells into one list, row by row: entry (row, col) of a 3 x 3 matrix is out[3
  // * row + col]. The numbers come from the cells' text, not from attributes.
  std::vector<double> Matrix() const {
    std::vector<double> out;
    for (const Node& row : children)
      for (const Node& cell : row.children) out.push_back(std::stod(cell.text));
    return out;
  }
};

// Copies an element and everything below it into plain strings, so that nothing in the Node refers
// to libxml2 memory. Child elements are converted by recursion; text and comment nodes do not
// become children.
Node Convert(xmlNode* element) {
  Node node{reinterpret_cast<const char*>(element->name), {}, {}, {}};
  for (xmlAttr* a = element->properties; a; a = a->next) {
    // libxml2 hands out a new string here that the caller must free, and a null pointer for an
    // attribute without content, which is stored as an empty string.
    xmlChar* value = xmlNodeListGetString(element->doc, a->children, 1);
    node.attributes[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
  }
  for (xmlNode* child = element->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) node.children.push_back(Convert(child));
  }
  // The content is the joined text of the element and all its descendants, so it is a single
  // number only for a leaf such as a matrix cell.
  xmlChar* text = xmlNodeGetContent(element);
  node.text = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return node;
}

/// The root of a well-formed document; fails the test otherwise.
Node ParseXml(const std::string& text) {
  // The options keep libxml2 off the network and stop it from printing its own messages; the
  // expectation below shows the whole text instead.
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "export.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // The ASSERT macros return without a value and cannot be used in a function that returns a Node.
  // A failed parse is recorded here and an empty Node is returned, whose name matches no expected
  // root.
  EXPECT_NE(doc, nullptr) << "not well-formed:\n" << text;
  if (doc == nullptr) return {};
  // The tree is copied before the document is freed, so the order of these two calls matters.
  Node root = Convert(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return root;
}

/// Every number written in the float format, in order: the plain and the
/// XML forms must carry the same ones.
std::vector<double> NumbersIn(const std::string& text) {
  // The exponent is required, which keeps counts, indexes and the version in the XML declaration
  // out of the list: "-9.81e+00" is taken, "1.0" and "3" are not. Numbers that only one of the
  // forms writes as plain integers therefore cannot upset the comparison.
  static const std::regex number("-?[0-9]\\.[0-9]+e[-+][0-9]+");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod(it->str()));
  return out;
}

// Compares three components with an absolute tolerance. A null node is a failure, but the ASSERT
// leaves only this helper, so the calling test goes on to its next check.
void ExpectVector(const Node* node, const std::vector<double>& expected, double tol, const std::string& what) {
  ASSERT_NE(node, nullptr) << what;
  const std::vector<double> got = node->Vector();
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], tol) << what << "[" << i << "]";
}

class ForceExportTest : public MechStudyTest {
 protected:
  // The fixture object is new for each test, but the cases inside one test share the folder: a
  // case that uses the same name again meets the file of the case before.
  std::string Path(const char* name) const { return dir_.Path() + "/" + name; }

  /// Loads the model with the export's members and the study's extra
  /// members, runs the inverse dynamics; "" or the thrown header.
  std::string LoadAndRun(const std::string& file, const std::string& exportMembers,
                         const std::string& studyExtra = "") {
    // The capital words in kModel are placeholders, filled one after the other. Text put in by an
    // earlier step is searched again by the later ones, so a file name must not contain EXPORT or
    // STUDYEXTRA.
    std::string text = osmira::test::ReplaceAll(kModel, "FILE", file);
    text = osmira::test::ReplaceAll(text, "EXPORT", exportMembers);
    text = osmira::test::ReplaceAll(text, "STUDYEXTRA", studyExtra);
    const std::string header = LoadText(text);
    // A load that fails returns its header at once and the study is not run, so the caller cannot
    // tell from the result alone whether the load or the run stopped.
    if (!header.empty()) return header;
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.InverseDynamics"));
    EXPECT_NE(operation, nullptr);
    // The exception is caught inside the log capture, so the messages logged before it are kept in
    // output_ along with the header that is returned.
    std::string thrown;
    // The load's messages stay in front of the run's.
    output_ += CaptureLog([&] { thrown = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    return thrown;
  }

  osmira::test::TempDir dir_;
};

// Global coordinates, an export frame, and a study whose inertial frame
// moves the gravity into each sample.
TEST_F(ForceExportTest, SegmentStateAndForcesFollowTheMotionInEachFrame) {
  // framed says that the results are expected in Frame's axes and from its origin.
  // gravityPerSample says where gravity is written: once under Environment, or in every
  // TimeSample. The two are separate because the study's inertial frame moves gravity into the
  // samples while the results stay in global coordinates.
  struct Case {
    const char* name;
    const char* members;
    const char* studyExtra;
    bool framed;
    bool gravityPerSample;
    double g[3];  // the study's gravity in global coordinates
  };
  const Case cases[] = {
      {"global", "", "", false, false, {0.0, 0.0, kGravity}},
      {"export frame", "UseRefFrameOnOff = On; RefFrame = &Main.Model.Frame;", "", true, true, {0.0, 0.0, kGravity}},
      {"frame switched off", "RefFrame = &Main.Model.Frame;", "", false, false, {0.0, 0.0, kGravity}},
      // Gravity is given in Turned's axes: its z axis is the global -y.
      {"study inertial frame",
       "",
       "ReferenceFrame = { InertialRef = &Main.Model.Turned; };",
       false,
       true,
       {0.0, -kGravity, 0.0}},
  };
  // Frame: origin (1, 2, 3), axes x' = global y, y' = -global x.
  const double frameOrigin[3] = {1.0, 2.0, 3.0};
  // Stored by rows, so x' is the first column (0, 1, 0) and y' the second (-1, 0, 0). These are
  // the numbers of Frame in kModel.
  const double frameAxes[9] = {0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path("export.xml");
    ASSERT_EQ(
        LoadAndRun(file, std::string("XMLformatOnOff = On; Segments = {&Main.Model.Seg}; ") + c.members, c.studyExtra),
        "")
        << output_;
    const Node root = ParseXml(osmira::test::ReadFile(file));
    ASSERT_EQ(root.name, "OsmiraForceExport");
    // Projects a global vector onto Frame's axes, which is the transposed matrix times v: (1, 2,
    // 3) becomes (2, -1, 3). Without a frame the vector is passed through.
    auto direction = [&](const double* v) {
      std::vector<double> out(v, v + 3);
      if (!c.framed) return out;
      for (int j = 0; j < 3; ++j) out[j] = frameAxes[j] * v[0] + frameAxes[3 + j] * v[1] + frameAxes[6 + j] * v[2];
      return out;
    };
    // Positions also need the frame's origin taken off first, which directions, speeds and forces
    // must not have. At t = 0 Seg's origin (0, 0, 1) is (-1, -2, -2) from Frame's origin and reads
    // (-2, 1, -2) in its axes.
    auto position = [&](const double* p) {
      const double d[3] = {p[0] - (c.framed ? frameOrigin[0] : 0.0), p[1] - (c.framed ? frameOrigin[1] : 0.0),
                           p[2] - (c.framed ? frameOrigin[2] : 0.0)};
      return direction(d);
    };
    const double* g = c.g;
    const Node* environment = root.Child("Environment");
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->Child("ReferenceFrame")->attributes.at("value"),
              c.framed ? "Main.Model.Frame" : "Global Model Frame");
    // Gravity must be in one place only: this line and its counterpart in the sample loop check
    // that it is present in the one and absent from the other.
    EXPECT_EQ(environment->Child("Gravity") == nullptr, c.gravityPerSample);
    if (!c.gravityPerSample) ExpectVector(environment->Child("Gravity"), direction(g), 1e-12, "gravity");
    const Node* segments = root.Child("Segments");
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->attributes.at("count"), "1");
    const std::vector<const Node*> samples = root.Child("TimeSamples")->All("TimeSample");
    ASSERT_EQ(samples.size(), 3u);
    for (size_t k = 0; k < samples.size(); ++k) {
      const Node& sample = *samples[k];
      // Three steps from 0 to tEnd = 1 put the samples at 0, 0.5 and 1.
      const double t = 0.5 * static_cast<double>(k);
      SCOPED_TRACE("t = " + std::to_string(t));
      EXPECT_EQ(sample.attributes.at("index"), std::to_string(k));
      EXPECT_NEAR(sample.Child("t")->Number(), t, 1e-14);
      EXPECT_EQ(sample.Child("Gravity") != nullptr, c.gravityPerSample);
      if (c.gravityPerSample) ExpectVector(sample.Child("Gravity"), direction(g), 1e-12, "gravity");
      const Motion m = SegMotion(t);
      const Node* seg = sample.Child("Segment");
      ASSERT_NE(seg, nullptr);
      EXPECT_EQ(seg->Child("Name")->attributes.at("value"), "Main.Model.Seg");
      // Mass and inertia are inputs that no calculation touches, so they are compared exactly. The
      // inertia stays diag(0.1, 0.2, 0.3) in the framed case too, which shows that it is given in
      // the segment's own axes.
      EXPECT_EQ(seg->Child("m")->Number(), kMass);
      EXPECT_EQ(seg->Child("Jmatrix")->Matrix(), (std::vector<double>{0.1, 0, 0, 0, 0.2, 0, 0, 0, 0.3}));
      ExpectVector(seg->Child("r"), position(m.r), 1e-9, "r");
      // sCoM is zero in the model, so the mass centre has to coincide with the origin.
      ExpectVector(seg->Child("rCoM"), position(m.r), 1e-9, "rCoM");
      ExpectVector(seg->Child("rDot"), direction(m.rDot), 1e-9, "rDot");
      ExpectVector(seg->Child("rDDot"), direction(m.rDDot), 1e-9, "rDDot");
      ExpectVector(seg->Child("Omega"), direction(m.omega), 1e-9, "Omega");
      // The turn has a constant rate, and a zero vector is the same in every frame, so no
      // conversion is needed.
      ExpectVector(seg->Child("OmegaDot"), {0.0, 0.0, 0.0}, 1e-9, "OmegaDot");
      const std::vector<double> axes = seg->Child("Axes")->Matrix();
      for (int col = 0; col < 3; ++col) {
        // The columns of the matrix are Seg's axes, and each one is converted as a direction. In
        // the framed case at t = 0 the first column (1, 0, 0) is expected as (0, -1, 0).
        const double column[3] = {m.axes[col], m.axes[3 + col], m.axes[6 + col]};
        const std::vector<double> expected = direction(column);
        for (int row = 0; row < 3; ++row) EXPECT_NEAR(axes[3 * row + col], expected[row], 1e-9) << row << col;
      }
      // Newton on the segment: the exported forces plus its weight give
      // its mass times its acceleration; with the mass centre at the origin
      // and the turn about a principal axis at a constant rate, the moments
      // about the origin cancel.
      const Node* forces = sample.Child("Forces");
      ASSERT_NE(forces, nullptr);
      // Forces and moments are added up as written, over all components of all forces. No arm is
      // multiplied in, so sumM holds just the M entries.
      double sumF[3] = {0, 0, 0}, sumM[3] = {0, 0, 0};
      std::vector<std::string> names;
      for (const Node* force : forces->All("Force")) {
        names.push_back(force->Child("Name")->attributes.at("value"));
        // Seg is the only entry of Segments here, so its place is 0.
        EXPECT_EQ(force->Child("SegmentID")->attributes.at("value"), "0");
        for (const Node* f : force->Child("Components")->All("F"))
          for (int a = 0; a < 3; ++a) sumF[a] += f->Vector()[a];
        for (const Node* mo : force->Child("Components")->All("M"))
          for (int a = 0; a < 3; ++a) sumM[a] += mo->Vector()[a];
      }
      // The order is checked too, and the lookup of the push further down relies on it: it takes
      // the first Force element.
      EXPECT_EQ(names, (std::vector<std::string>{"Main.Model.Push", "Main.Model.LinDrv.Reaction",
                                                 "Main.Model.RotDrv.Reaction"}));
      // What the forces must supply is m (a - g). With gravity along -z this is (1.2, 0, 29.43);
      // the push gives (1, 2, 3) of it, so the drivers have to react with (0.2, -2, 26.43). With
      // gravity turned to +y the second component is -29.43 and the third is 0.
      const double inertial[3] = {kMass * m.rDDot[0] - kMass * g[0], kMass * m.rDDot[1] - kMass * g[1],
                                  kMass * m.rDDot[2] - kMass * g[2]};
      const std::vector<double> expectedF = direction(inertial);
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(sumF[a], expectedF[a], 1e-8) << a;
        EXPECT_NEAR(sumM[a], 0.0, 1e-8) << a;
      }
      // The push as given, at the segment's origin.
      const Node* push = forces->Child("Force");
      ExpectVector(push->Child("Pos"), position(m.r), 1e-9, "push position");
      EXPECT_EQ(push->Child("RefFrame")->attributes.at("value"), "Main.Model.Seg");
      EXPECT_EQ(push->Child("Class")->attributes.at("value"), "VynMainFolder.VynFolder.VynForce");
      // The push is exported as three F entries, one for each component, each a full vector along
      // one global axis. In the framed case the second, (0, 2, 0), is expected as (2, 0, 0).
      const double pushF[3][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
      for (size_t l = 0; l < 3; ++l) {
        ExpectVector(push->Child("Components")->Child("F", l), direction(pushF[l]), 1e-9, "push F");
        EXPECT_EQ(push->Child("Components")->Child("F", l)->attributes.at("index"), std::to_string(l));
      }
    }
  }
}

// Force indexes run through the sample; SegmentID names the segment's place.
// The force lists select and exclude; the plain form holds the same numbers
// as the XML form, and a second run exports each segment once.
TEST_F(ForceExportTest, ForceIndexesSelectionAndBothForms) {
  // The expected names leave out the leading "Main.Model.", which the loop below cuts off the
  // exported names as well.
  struct Case {
    const char* name;
    const char* members;
    std::vector<std::string> seg;   // forces under Seg
    std::vector<std::string> held;  // forces under Held
  };
  const Case cases[] = {
      {"all", "", {"Push", "LinDrv.Reaction", "RotDrv.Reaction"}, {"Hold.Reaction"}},
      {"list", "ForceObjectList = {&Main.Model.Push, &Main.Model.Hold.Reaction};", {"Push"}, {"Hold.Reaction"}},
      {"exclude",
       "ForceObjectExclude = {&Main.Model.LinDrv.Reaction};",
       {"Push", "RotDrv.Reaction"},
       {"Hold.Reaction"}},
      {"listed and excluded",
       "ForceObjectList = {&Main.Model.Push, &Main.Model.Hold.Reaction}; ForceObjectExclude = {&Main.Model.Push};",
       {},
       {"Hold.Reaction"}},
  };
  // Each case is loaded and run twice, first as XML and then as plain text, with the same members.
  // In the last case Push is both listed and excluded: exclusion wins, and Seg keeps a Forces
  // element with a count of 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string members = std::string("Segments = {&Main.Model.Seg, &Main.Model.Held}; ") + c.members;
    ASSERT_EQ(LoadAndRun(Path("export.xml"), "XMLformatOnOff = On; " + members), "") << output_;
    const std::string xml = osmira::test::ReadFile(Path("export.xml"));
    const Node root = ParseXml(xml);
    for (const Node* sample : root.Child("TimeSamples")->All("TimeSample")) {
      // The counter is set outside the loop over the segments, so the indexes do not start again
      // at Held: in the first case Seg has 0, 1 and 2 and Held goes on with 3.
      size_t k = 0;
      for (size_t g = 0; g < 2; ++g) {
        // The Forces elements stand side by side under the sample, one for each segment in the
        // order of Segments, so the segment's place picks the right one.
        const Node* forces = sample->Child("Forces", g);
        ASSERT_NE(forces, nullptr);
        const std::vector<std::string>& expected = g == 0 ? c.seg : c.held;
        EXPECT_EQ(forces->attributes.at("count"), std::to_string(expected.size()));
        std::vector<std::string> names;
        for (const Node* force : forces->All("Force")) {
          EXPECT_EQ(force->attributes.at("index"), std::to_string(k++));
          EXPECT_EQ(force->Child("SegmentID")->attributes.at("value"), std::to_string(g));
          EXPECT_EQ(force->Child("SegmentName")->attributes.at("value"), g == 0 ? "Main.Model.Seg" : "Main.Model.Held");
          names.push_back(force->Child("Name")->attributes.at("value").substr(std::string("Main.Model.").size()));
        }
        EXPECT_EQ(names, expected);
      }
    }
    // The same run in the plain form: the same numbers in the same order.
    ASSERT_EQ(LoadAndRun(Path("export.txt"), members), "") << output_;
    const std::string plain = osmira::test::ReadFile(Path("export.txt"));
    // Exact equality is intended: both lists are parsed from written digits, so any difference in
    // value, order or number of entries shows.
    EXPECT_EQ(NumbersIn(plain), NumbersIn(xml));
    // Three newlines at the very end are the end of the last line and two empty ones.
    EXPECT_EQ(plain.rfind("\n\n\n"), plain.size() - 3) << "two empty lines end the plain form";
    for (const char* line : {"Environment:\nReferenceFrame=Global Model Frame;\nGravity=", "\nSegments(2):\n",
                             "\nSegment[1] type=\"string\" value=\"Main.Model.Held\":\nAMesh=", "\nTimeSample[2]:\nt=",
                             "\nSegmentID=1;\n"}) {
      EXPECT_NE(plain.find(line), std::string::npos) << line;
    }
  }
  // A second run after the same load exports the two segments once more,
  // not four.
  auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.InverseDynamics"));
  // The model is still the one loaded by the last case, which writes the plain form to export.txt.
  // Running it again without a load shows whether the segments from the first run are counted
  // twice.
  output_ = CaptureLog([&] { operation->Execute(nullptr); });
  EXPECT_NE(osmira::test::ReadFile(Path("export.txt")).find("\nSegments(2):\n"), std::string::npos);
}

// The number of mesh frames must equal the number of segments, and each frame must be the segment
// of the same place or a node below it. In the foreign case Seg's own node stands in Held's place,
// which is refused.
TEST_F(ForceExportTest, MeshFramesAreCheckedAndPlaceTheSegmentInTheirAxes) {
  struct Case {
    const char* name;
    const char* members;
    const char* error;  // "" for a run that writes the file
  };
  const Case cases[] = {
      {"own node",
       "Segments = {&Main.Model.Seg, &Main.Model.Held}; MeshRefFrames = {&Main.Model.Seg.Mesh, &Main.Model.Held};", ""},
      {"lengths", "Segments = {&Main.Model.Seg, &Main.Model.Held}; MeshRefFrames = {&Main.Model.Seg};",
       "MeshRefFrames and Segments should have the same length"},
      {"foreign node",
       "Segments = {&Main.Model.Seg, &Main.Model.Held}; MeshRefFrames = {&Main.Model.Seg, &Main.Model.Seg.Mesh};",
       "\"Main.Model.Seg.Mesh\" is not a subnode of \"Main.Model.Held\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path and the first one writes it. Without the removal, the check for an
    // empty file in the failing cases would find that older output.
    std::remove(Path("mesh.xml").c_str());
    const std::string header = LoadAndRun(Path("mesh.xml"), std::string("XMLformatOnOff = On; ") + c.members);
    if (*c.error != '\0') {
      // The message may arrive in the thrown header or in the log, so both are searched.
      EXPECT_NE((header + output_).find(c.error), std::string::npos) << header << output_;
      // The run stops before the header is written.
      EXPECT_EQ(osmira::test::ReadFile(Path("mesh.xml")), "");
      continue;
    }
    ASSERT_EQ(header, "") << output_;
    const Node root = ParseXml(osmira::test::ReadFile(Path("mesh.xml")));
    const Node* first = root.Child("Segments")->Child("Segment", 0);
    EXPECT_EQ(first->attributes.at("type"), "string");
    EXPECT_EQ(first->attributes.at("value"), "Main.Model.Seg");
    // The segment's origin seen from its node 0.1 along x, axes alike.
    ExpectVector(first->Child("rMesh"), {-0.1, 0.0, 0.0}, 1e-12, "rMesh");
    // Mesh has only an offset and no turn of its own, so the matrix is exactly the identity. A
    // shift of 0.1 along x from Seg to Mesh is -0.1 when seen from Mesh.
    EXPECT_EQ(first->Child("AMesh")->Matrix(), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // Held is its own mesh frame, so the offset must be zero without any rounding, hence the
    // tolerance of 0.
    ExpectVector(root.Child("Segments")->Child("Segment", 1)->Child("rMesh"), {0.0, 0.0, 0.0}, 0.0, "rMesh");
  }
}

TEST_F(ForceExportTest, WithoutAMechanicalStudyOnlyTheExplanationIsWritten) {
  ASSERT_EQ(LoadAndRun(Path("unused.xml"), "XMLformatOnOff = On; Segments = {&Main.Model.Seg};"), "") << output_;
  auto* file = dynamic_cast<VynMechOutputFileForceExport*>(Main().FindObject("Study.Export"));
  ASSERT_NE(file, nullptr);
  // Prepared with null arguments, the object writes the explanation although a study has just run
  // with it. The text goes to a separate file so that the output of that run is not read by
  // mistake.
  file->Prepare(nullptr, nullptr);
  file->WriteFile(VynOutputFileBase::kWriteWhole, Path("none.xml").c_str());
  const std::string text = osmira::test::ReadFile(Path("none.xml"));
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<OsmiraForceExport>\n<!-- VynMechOutputFileForceExport does "
            "only export data associated with VynMechStudy. No data was outputted in this case. \nThis file was "
            "either written before a mechnical study has been active during an operation. The output file will "
            "contain data from the latest active mechanical study.\n -->\n</OsmiraForceExport>\n");
  // The explanation sits in an XML comment between the root's tags, and the result must still
  // parse.
  ParseXml(text);
}

TEST_F(ForceExportTest, SegmentsAndFrameDeclaredInsideTheExportAreTakenWithAWarning) {
  // Neither Segments nor RefFrame is given, only the two references declared inside the export.
  // The format switch is left out too, which gives the plain form.
  ASSERT_EQ(LoadAndRun(Path("implicit.txt"), "VynRefFrame &F = Main.Model.Frame; VynSeg &S = Main.Model.Held;"), "")
      << output_;
  EXPECT_NE(output_.find("Implicit definition of segments (as Expected Members) is deprecated, please use pointer "
                         "array objects: Segments and MeshRefFrames."),
            std::string::npos)
      << output_;
  EXPECT_NE(output_.find("Implicit definition of target ref. frame is deprecated (as Expected Member), please use a "
                         "pointer object: RefFrame."),
            std::string::npos)
      << output_;
  // The references end up in the pointer members, and a segment taken this way also becomes its
  // own mesh frame. RefFrame is filled even though its switch is off.
  EXPECT_EQ(DataAt("Study.Export.Segments"), "VynObjectPtr[1] {Main.Model.Held}");
  EXPECT_EQ(DataAt("Study.Export.MeshRefFrames"), "VynObjectPtr[1] {Main.Model.Held}");
  EXPECT_EQ(DataAt("Study.Export.RefFrame"), "VynObjectPtr[1] {Main.Model.Frame}");
  const std::string text = osmira::test::ReadFile(Path("implicit.txt"));
  EXPECT_NE(text.find("Segments(1):\nSegment[0] type=\"string\" value=\"Main.Model.Held\":\n"), std::string::npos)
      << text;
  // The switch is off: the frame is not used.
  EXPECT_NE(text.find("ReferenceFrame=Global Model Frame;"), std::string::npos) << text;
}

}  // namespace
