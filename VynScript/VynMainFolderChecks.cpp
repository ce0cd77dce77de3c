// The model root's whole-tree checks and configuration: circular references,
// the model-file list and the Python homes of a load.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "VynScript/ObjectCast.h"
#include "VynScript/Parser/DefinitionRecord.h"
#include "VynScript/Parser/IncludeTree.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynScriptApp.h"
#include "base/PathUtil.h"

namespace {

// Marks of the walk: on the current path, and fully walked without a cycle.
constexpr int32_t kOnPath = 1;
constexpr int32_t kDone = 2;

// The successors of a node. A reference stands for its target's members; the
// target's own node is read now, since the reference may have been built
// while the target was still gathering its members.
const std::vector<AReferenceGraphNode*>& Successors(const AReferenceGraphNode* node) {
  if (node->via && node->object && node->object->IsFolder())
    if (const AReferenceGraphNode* target = static_cast<VynFolder*>(node->object)->GetReferenceGraphNode())
      return target->edges;
  return node->edges;
}

// Depth first from the node. A reference met again on the current path
// closes a cycle. A node walked completely once cannot lead to a cycle
// through the path that reaches it later, so it is not walked again: the
// walk stays linear in the size of the graph.
void Mark(AReferenceGraphNode* start) {
  struct Frame {
    AReferenceGraphNode* node;
    size_t next;
  };
  std::vector<Frame> stack{{start, 0}};
  start->mark = kOnPath;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const std::vector<AReferenceGraphNode*>& successors = Successors(frame.node);
    if (frame.next == successors.size()) {
      frame.node->mark = kDone;
      stack.pop_back();
      continue;
    }
    AReferenceGraphNode* successor = successors[frame.next++];
    if (successor->mark == kOnPath) {
      if (successor->via) AError_CircularReference(successor->via->GetDefinitionToken()).Raise();
      continue;
    }
    if (successor->mark == kDone) continue;
    successor->mark = kOnPath;
    stack.push_back({successor, 0});
  }
}

void FreeReferenceGraph(VynMainFolder& main) {
  std::vector<VynObject*> objects;
  VynMainFolder::CollectObjectsOfTree(&main, objects);
  for (VynObject* object : objects) {
    if (object->IsFolder())
      static_cast<VynFolder*>(object)->DeleteReferenceGraphNode();
    else if (auto* reference = ObjectCast<VynRefObject>(object))
      reference->DeleteReferenceGraphNode();
  }
}

// Appends the node's file and those of its includes, each text once.
void CollectModelFiles(const std::shared_ptr<AIncludeTreeItem2Gen>& node, std::vector<std::string>& files) {
  if (!node) return;
  const std::string& name = node->GetName();
  // The virtual definitions file is no file of the model.
  if (!node->IsVirtual() && std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
  const std::vector<std::shared_ptr<AIncludeTreeItem2Gen>> children = node->GetChildren();
  for (const auto& child : children) CollectModelFiles(child, files);
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The home a path definition names; else the install folder's "Python",
// else the folder five levels above the program's, then "Python64", each
// only when it holds an interpreter (bin/python3); else "".
std::string ResolveHome(const AVynScriptParser* parser, const char* definition, const VynScriptApp* app) {
  if (parser)
    if (const ADefinitionRecord* path = parser->FindPath(ACollectedStr(definition)))
      if (const ACollectedStr* text = path->GetLastBodyText()) return text->CStr();
  if (!app) return std::string();
  const std::string candidate = PathUtil::Join(app->GetInstallFolder(), "Python");
  if (FileExists(PathUtil::Join(candidate, "bin/python3"))) return candidate;
  const std::string exeFolder = PathUtil::ParentPath(app->GetExecutablePath());
  const std::string above = PathUtil::Join(exeFolder, "../../../../../Python64");
  if (FileExists(PathUtil::Join(above, "bin/python3"))) return above;
  return std::string();
}

}  // namespace

void VynMainFolder::DoLoad_CircularReferenceCheck() {
  AReferenceGraphNode* root = BuildReferenceGraph();
  try {
    if (root) Mark(root);
  } catch (...) {
    FreeReferenceGraph(*this);
    throw;
  }
  FreeReferenceGraph(*this);
}

void VynMainFolder::ConfigureSystemFolder() {
  modelFiles_.clear();
  modelFiles_.push_back(mainFileName_);
  if (parser_) CollectModelFiles(parser_->GetIncludeTree()->GetRoot(), modelFiles_);
  VynParent::ConfigureSystemFolder();
}

void VynMainFolder::ResolvePythonHomes() {
  VynScriptApp* app = GetVynScriptApp();
  if (!app) return;
  app->SetPythonHomes(ResolveHome(parser_.get(), "OSMIRA_PATH_PYTHONHOME", app),
                      ResolveHome(parser_.get(), "OSMIRA_PATH_PLUGINPYTHONHOME", app));
}
