// The harness runner and a reader of the JSON subset the harness prints
// (objects, arrays, numbers with NaN and Infinity, strings without escapes).
#include "tests/VynStd/PlotHarness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace plotharness {

namespace {

// Runs a plotting script in a Python process and turns the JSON it prints into a PlotReport.
// RunScript builds the shell command, Output collects its standard output, JsonReader parses that
// into a tree of these nodes, and AxesOf copies the nodes into plain vectors. A node carries no
// kind: an array fills items, an object fills members, and a number sets number. Parse errors and
// missing members travel as exceptions up to RunScript, which turns them into the report's error
// text.
struct Json {
  std::vector<Json> items;
  std::map<std::string, Json> members;
  double number = 0;

  // Throws for a missing key, so optional members such as zlim and z are looked up with count
  // first.
  const Json& operator[](const std::string& key) const {
    const auto found = members.find(key);
    if (found == members.end()) throw std::runtime_error("no member " + key);
    return found->second;
  }
  std::vector<double> Numbers() const {
    std::vector<double> out;
    for (const Json& item : items) out.push_back(item.number);
    return out;
  }
};

class JsonReader {
 public:
  // Keeps a pointer into the text, which must outlive the reader.
  explicit JsonReader(const std::string& text) : p_(text.c_str()) {}

  Json Value() {
    Skip();
    Json value;
    if (*p_ == '{') {
      ++p_;
      // Commas are optional here and in arrays. If the text breaks off, String or Number throws at
      // the terminating zero, so the loops cannot run past the end.
      for (Skip(); *p_ != '}'; Skip()) {
        const std::string key = String();
        Expect(':');
        value.members[key] = Value();
        Skip();
        if (*p_ == ',') ++p_;
      }
      ++p_;
    } else if (*p_ == '[') {
      ++p_;
      for (Skip(); *p_ != ']'; Skip()) {
        value.items.push_back(Value());
        Skip();
        if (*p_ == ',') ++p_;
      }
      ++p_;
    } else {
      value.number = Number();
    }
    return value;
  }

 private:
  void Skip() {
    while (*p_ == ' ' || *p_ == '\n') ++p_;
  }
  void Expect(char c) {
    Skip();
    if (*p_ != c) throw std::runtime_error(std::string("expected ") + c);
    ++p_;
  }
  std::string String() {
    Expect('"');
    const char* end = std::strchr(p_, '"');
    if (!end) throw std::runtime_error("open string");
    std::string text(p_, end);
    p_ = end + 1;
    return text;
  }
  double Number() {
    // The words are tried first, each from the current position; an ordinary negative number
    // matches none of them and goes on to strtod.
    for (const auto& [word, value] :
         {std::pair<const char*, double>{"NaN", std::nan("")}, {"Infinity", HUGE_VAL}, {"-Infinity", -HUGE_VAL}})
      if (std::strncmp(p_, word, std::strlen(word)) == 0) {
        p_ += std::strlen(word);
        return value;
      }
    char* end = nullptr;
    const double value = std::strtod(p_, &end);
    if (end == p_) throw std::runtime_error(std::string("not a number at ") + std::string(p_).substr(0, 20));
    p_ = end;
    return value;
  }
  const char* p_;
};

// Single quotes keep the shell from splitting a path at spaces or expanding a dollar sign.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

/// Standard output of a shell command; the exit status in status.
std::string Output(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  // Reads until the pipe is empty, so output longer than the buffer is joined together before
  // pclose waits for the command.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

PlotAxes AxesOf(const Json& json) {
  PlotAxes axes;
  axes.xlim = json["xlim"].Numbers();
  axes.ylim = json["ylim"].Numbers();
  if (json.members.count("zlim")) axes.zlim = json["zlim"].Numbers();
  for (const Json& line : json["lines"].items) {
    PlotLine plotted{line["x"].Numbers(), line["y"].Numbers(), {}, {}};
    if (line.members.count("z")) plotted.z = line["z"].Numbers();
    const std::vector<double> color = line["color"].Numbers();
    // Copies at most three parts: a fourth one, such as alpha, is dropped, and parts not given
    // stay 0.
    for (size_t k = 0; k < 3 && k < color.size(); ++k) plotted.color[k] = color[k];
    axes.lines.push_back(plotted);
  }
  for (const Json& point : json["wireframe"].items) {
    const std::vector<double> xyz = point.Numbers();
    // A point without exactly three numbers is left out.
    if (xyz.size() == 3) axes.wireframe.push_back({xyz[0], xyz[1], xyz[2]});
  }
  return axes;
}

}  // namespace

std::string Unavailable() {
  int status = 0;
  // The exit status is 0 only if both imports succeed; their error text is thrown away.
  Output(Quoted(OSMIRA_PLOT_PYTHON) + " -c 'import matplotlib, numpy' 2>/dev/null", status);
  if (status == 0) return "";
  return std::string("matplotlib is not installed for ") + OSMIRA_PLOT_PYTHON;
}

PlotReport RunScript(const std::string& script, const std::string& png, const std::string& folder) {
  const std::string errors = folder + "/harness.err";
  // The Agg backend draws without a display. Errors go to a file, which keeps them out of the JSON
  // on standard output.
  const std::string command = "MPLBACKEND=Agg MPLCONFIGDIR=" + Quoted(folder + "/mpl") + " " +
                              Quoted(OSMIRA_PLOT_PYTHON) + " " +
                              Quoted(osmira::test::SourcePath("tests/VynStd/models/chart/plot_harness.py")) + " " +
                              Quoted(script) + " " + Quoted(png) + " 2>" + Quoted(errors);
  int status = 0;
  const std::string out = Output(command, status);
  PlotReport report;
  if (status != 0) {
    report.error = "the script failed: " + osmira::test::ReadFile(errors);
    return report;
  }
  try {
    const Json json = JsonReader(out).Value();
    // Axes read before an exception stay in the report, so error has to be checked before axes is
    // used.
    for (const Json& axes : json["axes"].items) report.axes.push_back(AxesOf(axes));
  } catch (const std::exception& e) {
    report.error = std::string("unreadable report (") + e.what() + "): " + out;
  }
  return report;
}

}  // namespace plotharness
