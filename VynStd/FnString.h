#pragma once
/// The string functions: "strformat" decodes backslash escapes, "strlink"
/// wraps a text or a file name in an HTML anchor, "strquote" encloses texts
/// in double quotes, and "strval" writes the first element of a number as
/// text, with the default format or a printf format from the model.

#include <string_view>

#include "VynStd/StdPlaceholders.h"

class VynFunStringFormat : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunStringFormat)
  VynFunStringFormat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunStringLink : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunStringLink)
  VynFunStringLink(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunStringQuote : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunStringQuote)
  VynFunStringQuote(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunStringValueOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunStringValueOf)
  VynFunStringValueOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

/// The text with its backslash escapes decoded: octal (up to three digits)
/// and hexadecimal (\x, up to two digits) bytes, \a \f \n \r \t \v, and any
/// other escaped character as itself. A decoded byte 0 or a trailing
/// backslash ends the text.
std::string DecodeEscapes(std::string_view text);

/// The printf conversion a model may give "strval": true when format holds
/// exactly one conversion, of the letters of integers ("diouxXc") or of
/// floating numbers ("eEfFgGaA"), with flags, width and precision but no "*"
/// and no length modifier, besides literal text and "%%". Widths and
/// precisions beyond 4096 are refused.
bool IsSingleConversionFormat(std::string_view format, bool integer);
