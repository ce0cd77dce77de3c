#pragma once
/// Descriptions of project objects: the base of every project folder, the
/// description folder that writes itself as an HTML table, tagged or plain
/// text, and the base of project objects that own one.

#include <iosfwd>
#include <optional>
#include <string>

#include "VynScript/SystemFolder.h"
#include "VynStd/StdClassTable.h"
#include "base/OutputMode.h"

class VynFile;
class VynStringVar;

/// The common base of project folders; nothing of its own.
class VynProjectObject : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynProjectObject)

  VynProjectObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynProjectObject() override;
};

/// Title, body text or HTML, an address and file links.
class VynDescription : public VynProjectObject {
  VYN_RUNTIME_CLASS(VynDescription)

  VynDescription(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDescription() override;

  /// The title table, the body text and the file links in the output mode;
  /// the flag is passed along by callers and not used here.
  virtual void WriteDescription(std::ostream& os, ATex::TOutputMode mode, bool flag) const;
  virtual const VynDescription* GetDescription() const { return this; }
  virtual bool HasBodyHTML() const;
  /// The text of BodyHTML when the model defines it, else null.
  virtual const char* GetBodyHTML() const;
  virtual std::optional<std::u16string> GetBodyHTMLWide() const;
  virtual bool HasHTMLURL() const;
  virtual std::optional<std::u16string> GetHTMLURLWide() const;
  /// An address with a scheme (a letter, then letters, digits, "+", "-" or
  /// ".", then ":") as it is; one starting with "www" (in any letter case)
  /// relative to the folder of the file the description is defined in, when
  /// that file is known; any other as it is.
  virtual std::u16string ResolveURL(std::u16string_view address) const;

  VynStringVar* GetBodyText() const { return bodyText_; }
  VynStringVar* GetTitle() const { return title_; }
  VynStringVar* GetBodyHTMLMember() const { return bodyHTML_; }
  VynStringVar* GetHTMLURL() const { return htmlURL_; }
  VynStringVar* GetTooltip() const { return tooltip_; }
  VynFile* GetFiles() const { return files_; }

 private:
  VynStringVar* bodyText_;
  VynStringVar* title_;
  VynStringVar* bodyHTML_;
  VynStringVar* htmlURL_;
  VynStringVar* tooltip_;
  VynFile* files_;
};

/// A project object with a Description member first.
class VynProjectDescriptionObject : public VynProjectObject {
  VYN_RUNTIME_CLASS(VynProjectDescriptionObject)

  VynProjectDescriptionObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                              bool mostDerived = true);
  ~VynProjectDescriptionObject() override;

  virtual VynDescription* GetDescription() const { return description_; }
  /// Writes the Description member; project folders answer with a help
  /// text unless the model describes them.
  virtual void WriteDescription(std::ostream& os, ATex::TOutputMode mode, bool flag) const;

 private:
  VynDescription* description_;
};

/// True when the address starts with a scheme and a colon.
bool StartsWithUrlScheme(std::string_view address);
