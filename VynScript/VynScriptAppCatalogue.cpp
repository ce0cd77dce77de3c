// The message catalogue: every registered message group and message class,
// with severity and texts, as one XML file.

#include <fstream>
#include <ostream>
#include <sstream>

#include "VynScript/VynScriptApp.h"
#include "base/LogSystem.h"
#include "base/MessageClass.h"
#include "base/PathUtil.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"

namespace {

// The texts are rendered the way the catalogue's readers show them: as HTML.
constexpr ATex::TOutputMode kCatalogueMode = ATex::kModeHtml;

std::string PathOf(const MessageGroup& group) {
  std::ostringstream out;
  group.WritePath(out, ".");
  return out.str();
}

std::string PathOf(const MessageClass& message) {
  std::ostringstream out;
  message.WritePath(out, ".");
  return out.str();
}

class CatalogueWriter {
 public:
  CatalogueWriter(std::ostream& file, std::ostream& log) : file_(file), log_(log) {}

  void WriteGroups(const std::vector<MessageGroup*>& groups) {
    for (size_t i = 0; i < groups.size(); ++i) WriteGroup(*groups[i], i);
  }

 private:
  void Line(const std::string& text) { file_ << indent_ << text << '\n'; }
  void Indent() { indent_ += "  "; }
  void Outdent() { indent_.resize(indent_.size() >= 2 ? indent_.size() - 2 : 0); }

  void WriteGroup(const MessageGroup& group, size_t position) {
    const std::string path = PathOf(group);
    log_ << "writing message group :  " << path << " ... " << '\n';
    Line("<MsgGroup no=\"" + std::to_string(position) + "\">");
    Indent();
    Line("<ID>" + path + "</ID>");
    Line("<NumOfMsg>" + std::to_string(group.GetMessageClasses().size()) + "</NumOfMsg>");
    Line("");
    const std::vector<MessageClass*>& messages = group.GetMessageClasses();
    for (size_t j = 0; j < messages.size(); ++j) WriteMessage(*messages[j], j);
    WriteGroups(group.GetChildGroups());
    Outdent();
    Line("</MsgGroup>");
    log_ << "... end message group :  " << path << '\n';
  }

  void WriteMessage(const MessageClass& message, size_t position) {
    const std::string path = PathOf(message);
    const AUsrIO::AUsrMsg& prototype = message.GetPrototype();
    const char* severity = prototype.GetSeverityName();
    std::ostringstream shortText;
    std::ostringstream longText;
    if (const auto* standard = dynamic_cast<const AUsrIO::AStdUsrMsg*>(&prototype)) {
      standard->GetShortText().Write(shortText, kCatalogueMode, 0);
      standard->GetDetailText().Write(longText, kCatalogueMode, 0);
    }
    Line("<Msg no=\"" + std::to_string(position) + "\" >");
    Indent();
    Line("<ID>" + path + "</ID>");
    Line(std::string("<Severity>") + (severity ? severity : "Unknown severity") + "</Severity>");
    Line("<ShortMessage>" + shortText.str() + "</ShortMessage>");
    Line("<LongMessage>" + longText.str() + "</LongMessage>");
    Outdent();
    Line("</Msg>");
    log_ << "writing message :  " << path << '\n';
  }

  std::ostream& file_;
  std::ostream& log_;
  std::string indent_;
};

}  // namespace

bool VynScriptApp::WriteMessageCatalogue(const std::string& folder, std::ostream& log) const {
  const std::string path = PathUtil::Join(folder, "OsmiraMessages.xml");
  std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file.is_open()) {
    Log(LogChan::SYSTEM.Error, "Error : the message catalogue '%s' cannot be written\n", path.c_str());
    return false;
  }
  file << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
       << "<!DOCTYPE AllMessages [\n"
       << "<!ENTITY nbsp \"&#x00A0;\"> \n"
       << "]>\n"
       << "<AllMessages>\n";
  CatalogueWriter(file, log).WriteGroups(MessageGroup::GetTopLevelGroups());
  file << "</AllMessages>\n";
  file.close();
  if (!file) {
    Log(LogChan::SYSTEM.Error, "Error : the message catalogue '%s' cannot be written\n", path.c_str());
    return false;
  }
  return true;
}
