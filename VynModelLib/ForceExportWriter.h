#pragma once
/// The element forms of the force export, in its XML form or its plain text
/// form, written to an open C file. Names and strings are escaped in the XML
/// form so that any object name keeps the document well-formed.

#include <cstdio>
#include <string>

class AForceExportWriter {
 public:
  /// numberFormat: the printf conversion of one float ("%23.15e").
  AForceExportWriter(std::FILE* file, const char* numberFormat, bool xml)
      : file_(file), numberFormat_(numberFormat), xml_(xml) {}

  bool IsXml() const { return xml_; }

  void Declaration();
  void Open(const char* name);
  void OpenCounted(const char* name, size_t count);
  void Close(const char* name);
  void Item(const char* name, size_t index);
  /// The start of an item that carries the attributes type "string" and
  /// value text, then the end of the start tag.
  void NamedItem(const char* name, size_t index, const std::string& text);
  void Float(const char* name, double value);
  void String(const char* name, const std::string& text);
  void Int(const char* name, long long value);
  void Vector(const char* name, const double v[3]);
  void Vector(const char* name, size_t index, const double v[3]);
  /// A 3 x 3 matrix, row-major.
  void Matrix(const char* name, const double m[9]);
  void Comment(const char* text);

 private:
  void Number(double value);
  /// The text as it stands in the plain form, escaped in the XML form.
  void Text(const std::string& text);
  void Attribute(const char* name, const std::string& value);
  void NumberAttribute(const char* name, double value);
  void VectorBody(const double v[3]);

  std::FILE* file_;
  const char* numberFormat_;
  bool xml_;
};
