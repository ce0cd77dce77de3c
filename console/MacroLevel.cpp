#include "console/MacroLevel.h"

namespace IOsmira {

AMacroSource::AMacroSource(std::string text, std::string fileName, int32_t line,
                           std::shared_ptr<MacroSourceRecord> record, int32_t echo)
    : text_(std::move(text)), fileName_(std::move(fileName)), line_(line), record_(std::move(record)), echo_(echo) {}

bool AMacroSource::ReadLine(std::string& out, int32_t& lineNumber) {
  // LF, CR LF and a CR alone each end a line.
  while (position_ < text_.size()) {
    const size_t end = text_.find_first_of("\r\n", position_);
    const size_t stop = end == std::string::npos ? text_.size() : end;
    out.assign(text_, position_, stop - position_);
    lineNumber = line_ < 0 ? -1 : line_ + linesRead_;
    position_ = stop;
    while (position_ < text_.size() && (text_[position_] == '\n' || text_[position_] == '\r')) {
      if (text_[position_] == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n') ++position_;
      ++position_;
      ++linesRead_;
    }
    if (!out.empty()) return true;
  }
  return false;
}

bool MacroLevel::AddSource(std::unique_ptr<AMacroSource> source) {
  if (sources_.size() >= kMaxSources) return false;
  sources_.push_back(std::move(source));
  return true;
}

bool MacroLevel::AddText(std::unique_ptr<AMacroSource> source) {
  if (sources_.size() >= kMaxSources) return false;
  sources_.insert(sources_.begin(), std::move(source));
  return true;
}

AMacroSource* MacroLevel::CurrentSource() {
  while (!sources_.empty() && !sources_.back()->HasText()) sources_.pop_back();
  return sources_.empty() ? nullptr : sources_.back().get();
}

bool MacroLevel::IsExhausted() const {
  for (const auto& source : sources_) {
    if (source->HasText()) return false;
  }
  return true;
}

std::vector<std::unique_ptr<AMacroSource>> MacroLevel::TakeSources() {
  std::vector<std::unique_ptr<AMacroSource>> out = std::move(sources_);
  sources_.clear();
  return out;
}

}  // namespace IOsmira
