#pragma once
/// The data of a typed value: an element type, a shared shape and the
/// elements in row-major order. Values own one, expression nodes one for their
/// result, class operations receive their arguments as data, and extension
/// functions see data through IOsmira::IAData.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "VynScript/Parser/ADimensions.h"
#include "VynScript/Parser/IAData.h"

class AExpression3Gen;
class ANumberStyle;
class VynValue;

/// Element type codes of value data.
enum TDataTypeCode : int32_t {
#define X(code, dataClass, typeName) k##dataClass##Code = code,
#include "VynScript/Parser/DataTypes.def"
#undef X
};

/// Thrown by the data copies that change a shape (stacking, row copies) when
/// shapes or types do not fit. Nothing has changed when it is thrown.
class ADataInitializationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Base of the six data classes. Everything here works through the virtual
/// operations, so it serves every element type; the element storage and the
/// per-type behaviour are the template's and the data classes'.
class AData : public IOsmira::ADataBaseImpl {
 public:
  /// Result data of an expression node: no owner. The node keeps the object
  /// as its result.
  explicit AData(AExpression3Gen* node);
  /// Data of a value, which owns it.
  explicit AData(VynValue* owner) : owner_(owner) {}
  /// Data without owner: class-operation arguments, clones, extension data.
  AData() = default;
  AData(const AData&) = delete;
  AData& operator=(const AData&) = delete;

  // The data interface. Element access for another element type answers
  // kDataWrongType; the data class of each type overrides its own pair.
  int GetNDims() const final { return dims_->GetDimensionCount(); }
  int GetNElements() const final { return dims_->GetElementCount(); }
  /// kDataIndexOutOfRange outside the dimensions, so that an extension
  /// asking for one too many reads no foreign memory.
  int GetDim(int d) const final;
  int GetIndex(int i0, int i1, int i2, int i3) const final;
  int GetIndex(int i0, int i1, int i2) const final;
  int GetIndex(int i0, int i1) const final;
  int GetIndex(int i0) const final;
  int GetString(const char** out, int index) const override;
  int GetInt(int* out, int index) const override;
  int GetFloat(double* out, int index) const override;
  int SetString(const char* value, int index) override;
  int SetInt(int value, int index) override;
  int SetFloat(double value, int index) override;
  int GetType() const final;
  VynEnumState** GetEnumElements() final;
  const double* GetFloatElements() const final;
  double* GetFloatElements() final;
  const int32_t* GetIntElements() const final;
  int32_t* GetIntElements() final;
  const TFileData* GetFileElements() const final;
  TFileData* GetFileElements() final;
  const TObjectPtrData* GetObjectPtrElements() const final;
  TObjectPtrData* GetObjectPtrElements() final;
  ACollectedStr* GetStringElements() final;

  // The same under the names the program itself uses.
  int GetNumberOfDimensions() const { return GetNDims(); }
  int GetNumberOfElements() const { return GetNElements(); }
  int GetDimension(int dimension) const { return GetDim(dimension); }
  int GetString(const char*& text, int index) const { return GetString(&text, index); }
  // The program's own element access. Reading a double from int data gives
  // the integer, as the value types convert; any other mismatch of type, and
  // a write to an element that does not exist, is a fault of the calling code
  // and stops the program with the caller's file and line. A read of an
  // element that does not exist answers kDataIndexOutOfRange, for optional
  // members left empty. Code that must survive any type (extension handles,
  // type probes) calls the data interface above, which only answers codes.
  // (The builtins, not std::source_location, which not every compiler the
  // project builds with has.)
  int GetInt(int& value, int index, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const {
    const int code = GetInt(&value, index);
    return code == IOsmira::kDataWrongType ? AccessFault("an int read", index, {file, line}) : code;
  }
  int GetDouble(double& value, int index, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const {
    const int code = GetFloat(&value, index);
    return code == IOsmira::kDataWrongType ? GetDoubleConverted(value, index, {file, line}) : code;
  }
  int SetDouble(double value, int index, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    const int code = SetFloat(value, index);
    return code == IOsmira::kDataOk ? code : AccessFault("a double write", index, {file, line});
  }
  VynEnumState** GetEnumData() { return GetEnumElements(); }
  double* GetDoubleData() { return GetFloatElements(); }
  const double* GetDoubleData() const { return GetFloatElements(); }
  int32_t* GetIntData() { return GetIntElements(); }
  const int32_t* GetIntData() const { return GetIntElements(); }
  TFileData* GetFileData() { return GetFileElements(); }
  const TFileData* GetFileData() const { return GetFileElements(); }
  TObjectPtrData* GetObjectPtrData() { return GetObjectPtrElements(); }
  const TObjectPtrData* GetObjectPtrData() const { return GetObjectPtrElements(); }
  ACollectedStr* GetStringData() { return GetStringElements(); }

  virtual ~AData() = default;

  /// Appends the printed form of one element. style writes doubles (null:
  /// the exact general form); quote asks for string elements in quotes.
  virtual void ElementToString(std::string& out, int index, const ANumberStyle* style, bool quote) const = 0;
  /// Gives elements first to end - 1 the default of the type.
  virtual void SetDefaultElements(int first, int end) = 0;
  /// Stores the element read from text: true when the text was accepted,
  /// false when refused (the element is then unchanged).
  virtual bool ParseElement(std::string_view text, int index) = 0;
  /// The null-terminated list of states an enumeration element may take;
  /// null for every other type.
  virtual VynEnumState* const* GetEnumStates() const { return nullptr; }
  /// Same type code, same extent list and equal elements.
  virtual bool IsEqual(const AData& other) const = 0;
  virtual bool IsNotEqual(const AData& other) const = 0;
  /// A new data object of the same class, without owner, undefined shape.
  virtual std::unique_ptr<AData> CreateEmpty() const = 0;
  /// The same, made as the result data of an expression node.
  virtual std::unique_ptr<AData> CreateForExpression(AExpression3Gen* node) const = 0;
  /// The script class name of the values that hold this type ("VynFloat"...).
  virtual const char* GetTypeName() const = 0;
  virtual TDataTypeCode GetTypeCode() const = 0;
  /// Bytes of one stored element, for comparing raw element blocks.
  virtual int GetElementSize() const { return 0; }
  /// The element block; null while storage was never allocated.
  virtual void* GetElements() = 0;
  virtual const void* GetElements() const = 0;
  /// Resizes the storage from oldCount to newCount elements: the leading
  /// elements stay in storage order, grown ones get the default.
  virtual void ResizeElements(int oldCount, int newCount) = 0;
  /// Copies count elements from source[sourceIndex...] to this data's
  /// [destinationIndex...]; source is a block of this data's element type.
  virtual void CopyElements(const void* source, int destinationIndex, int sourceIndex, int count) = 0;

  /// The type name of a type code, from the one process-wide table.
  static const char* TypeNameOf(TDataTypeCode code);

  const ADimensions* GetDimensions() const { return dims_; }
  /// The value whose data this is; null for results, arguments and clones.
  VynValue* GetOwner() const { return owner_; }

  /// Takes the shape of an extent list ended by -2 and resizes the storage.
  void SetDimensions(const int32_t* list);
  /// Sets one extent (see ADimensions::SetExtent) and resizes the storage.
  void SetDimension(int32_t extent, int32_t index);
  /// Shape [n], every element reset to the default.
  void SetScalarCount(int32_t n);
  /// Takes the other's shape and elements; the other holds this data's type.
  /// The owner stays.
  void CopyFrom(const AData& other);
  /// This data becomes row i of the other: its shape without the first extent
  /// and the elements of that row. Throws ADataInitializationError when i is
  /// outside the other's first extent.
  void CopyRow(const AData& other, int32_t row);
  /// This data becomes the items one after the other: shape k x pattern, for k
  /// items of the first item's shape, type and element count. Throws
  /// ADataInitializationError when an item differs in any of these or the
  /// first item holds no element.
  void Stack(const std::vector<const AData*>& items);
  /// Copies element 0 of the other (same type) into element index.
  void SetElementFrom(const AData& other, int index);
  /// Appends all elements in nested braces; callers pass depth 0 and a
  /// counter starting at 0. In an array whose rows hold more than ten
  /// elements, every row after the first starts a new line indented by two
  /// blanks per level.
  void PrintElements(std::string& out, int level, int depth, int& counter, const ANumberStyle* style, bool quote) const;
  /// The printed position of an element: one "[i]" per dimension.
  std::string IndexText(int index) const;

 protected:
  /// True when index names an element (0 to element count - 1).
  bool IsElementIndex(int index) const { return index >= 0 && index < dims_->GetElementCount(); }

 private:
  int GetIndexOf(const int32_t* indices, int count) const;
  /// Where an accessor was called.
  struct CallerPlace {
    const char* file;
    int line;
  };
  /// The double read of data that is not double: int data converts, any
  /// other type is an access fault.
  int GetDoubleConverted(double& value, int index, CallerPlace where) const;
  /// Writes the caller's place, the access and this data's type and size to
  /// standard error and aborts.
  [[noreturn]] int AccessFault(const char* access, int index, CallerPlace where) const;
  /// Resizes the storage to the shape, then takes the shape: a failed
  /// allocation leaves shape and storage as they were.
  void Reshape(const ADimensions* shape);

  const ADimensions* dims_ = ADimensions::Undefined();
  VynValue* owner_ = nullptr;
};

/// Appends one "[i]" per index, with no blanks.
void AppendIndexText(std::string& out, const int32_t* indices, int count);

/// Turns the linear index of an element into its printed position ([1][0]),
/// keeping the last one so that repeated questions about one element cost
/// nothing.
class ADataPosition {
 public:
  ADataPosition(const AData& data, int index) : data_(data) { Update(index); }
  /// The position text of element index of the data.
  const std::string& GetText(int index) {
    Update(index);
    return text_;
  }
  const std::vector<int32_t>& GetIndices() const { return indices_; }

 private:
  void Update(int index);

  const AData& data_;
  int index_ = -1;
  std::vector<int32_t> indices_;
  std::string text_;
};
