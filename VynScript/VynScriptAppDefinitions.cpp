// The built-in definitions every load starts with: version, architecture,
// host, user, the application's folders and the main file's names, written
// as option text for the load-argument parser.

#include <string>

#include "VynScript/VynScriptApp.h"
#include "base/PathUtil.h"
#include "base/StrUtil.h"
#include "base/TextCodec.h"

namespace {

void AppendReference(std::string& out, uint32_t unit) { out += "&#" + std::to_string(unit) + ";"; }

// The part of the main file's folder that row OSMIRA_NAME_MAINFILEDIR names,
// taken from the escaped folder text.
std::string FolderName(const std::string& escapedFolder) {
  std::string text;
  for (size_t i = 0; i < escapedFolder.size(); ++i) {
    if (escapedFolder.compare(i, 2, "\\\\") == 0) {
      text.push_back('/');
      ++i;
    } else {
      text.push_back(escapedFolder[i]);
    }
  }
  while (!text.empty() && text.back() == '/') text.pop_back();
  size_t cut = text.rfind('/');
  if (cut == std::string::npos) cut = text.rfind(':');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string WithoutExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

}  // namespace

std::string EscapeForScript(const std::string& path) {
  std::string encoded;
  if (const std::optional<std::u16string> wide = TextCodec::Utf8ToWide(path)) {
    for (const char16_t unit : *wide) {
      // A double quote would end the option value it is written into.
      if (unit >= 128 || unit == u'"')
        AppendReference(encoded, unit);
      else
        encoded.push_back(static_cast<char>(unit));
    }
  } else {
    // Not UTF-8: each byte above 127 stands for itself as a code unit.
    for (const char c : path) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 128 || c == '"')
        AppendReference(encoded, byte);
      else
        encoded.push_back(c);
    }
  }
  std::string out;
  for (const char c : encoded) {
    out.push_back(c);
    if (c == '\\') out.push_back('\\');
  }
  return out;
}

void VynScriptApp::WriteSystemDefinitions(std::string& text, const std::string& mainFile, const std::string& version,
                                          int32_t major, int32_t minor, int32_t patch, int32_t fourth,
                                          const std::string& copyright) const {
  using StrUtil::Format;
  std::string versionName = version;
  for (char& c : versionName)
    if (c == '.') c = '_';
  // Host, user and program names come from the system like paths do and may
  // hold quotes or backslashes: they are escaped the same way.
  const std::string exeFolder = EscapeForScript(PathUtil::ParentPath(executablePath_));
  const std::string mainFileName = PathUtil::FileName(mainFile);
  const std::string mainFolder = EscapeForScript(PathUtil::ParentPath(mainFile));

  text.clear();
  text += Format(" -def OSMIRA_%s", versionName.c_str());
  text += Format(" -def OSMIRA_V1 = ---\"%i\"", major);
  text += Format(" -def OSMIRA_V2 = ---\"%i\"", minor);
  text += Format(" -def OSMIRA_V3 = ---\"%i\"", patch);
  text += Format(" -def OSMIRA_V4 = ---\"%i\"", fourth);
  text += Format(" -def OSMIRA_COPYRIGHT = ---\"\\\"%s\\\"\"", EscapeForScript(copyright).c_str());
  text += Format(" -def OSMIRA_ARCH = ---\"\\\"%s\\\"\"", "x64");
  text += Format(" -def OSMIRA_HOSTNAME =---\"\\\"%s\\\"\"", EscapeForScript(hostName_).c_str());
  text += Format(" -def OSMIRA_USERNAME =---\"\\\"%s\\\"\"", EscapeForScript(userName_).c_str());
  text += Format(" -p OSMIRA_PATH_INSTALLDIR =---\"%s\"", EscapeForScript(installFolder_).c_str());
  text += Format(" -p OSMIRA_PATH_EXEDIR =---\"%s\"", exeFolder.c_str());
  text += Format(" -def OSMIRA_PATH_EXE =---\"\\\"%s\\\"\"", EscapeForScript(executablePath_).c_str());
  text += Format(" -def OSMIRA_FILENAME_EXE =---\"\\\"%s\\\"\"",
                 EscapeForScript(PathUtil::FileName(executablePath_)).c_str());
  text += Format(" -p OSMIRA_PATH_APPDATA =---\"%s\"", EscapeForScript(appData_).c_str());
  text += Format(" -p OSMIRA_PATH_APPDATA_COMMON =---\"%s\"", EscapeForScript(commonAppData_).c_str());
  text += Format(" -p OSMIRA_PATH_APPDATA_LOCAL =---\"%s\"", EscapeForScript(localAppData_).c_str());
  text += Format(" -p OSMIRA_PATH_MYFILES =---\"%s\"", EscapeForScript(documents_).c_str());
  text += Format("-def OSMIRA_FILENAME_MAINFILE =---\"\\\"%s\\\"\"", EscapeForScript(mainFileName).c_str());
  text +=
      Format("-def OSMIRA_NAME_MAINFILE =---\"\\\"%s\\\"\"", EscapeForScript(WithoutExtension(mainFileName)).c_str());
  text += Format("-def OSMIRA_PATH_MAINFILE =---\"\\\"%s\\\"\"", EscapeForScript(mainFile).c_str());
  text += Format("-p OSMIRA_PATH_MAINFILEDIR =---\"%s\"", mainFolder.c_str());
  text += Format("-def OSMIRA_NAME_MAINFILEDIR =---\"\\\"%s\\\"\"", FolderName(mainFolder).c_str());
}
