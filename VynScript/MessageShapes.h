#pragma once
/// The shapes that many message classes share, as macros that declare a
/// class in a header and define it in a source file, so that a message table
/// (a .def file) holds each class's texts once. The token shapes start the
/// short text with the token prefix; the owner shapes with the owner prefix.
/// A definition needs MessageParts.h, TokenPieces.h and FrontEndMessages.h
/// (for MakeTokenOrigin) in the including source file.

#include <cstdint>

#include "base/MessageClass.h"
#include "base/UsrMsg.h"

class AToken;
class VynObject;

/// Token prefix and one sentence: (token).
#define OSMIRA_DECLARE_TOKEN_MESSAGE(Class) \
  class Class : public AUsrIO::AStdUsrMsg { \
    OSMIRA_MESSAGE_CLASS()                  \
   public:                                  \
    explicit Class(const AToken* token);    \
  };
#define OSMIRA_DEFINE_TOKEN_MESSAGE(Class, type, shortText, ...)                 \
  Class::Class(const AToken* token) : AStdUsrMsg(type, MakeTokenOrigin(token)) { \
    AUsrIO::AddTokenPrefix(*this, token);                                        \
    UpdShortText().AddText(shortText);                                           \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                    \
  }                                                                              \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr);

/// Owner prefix and one sentence: (owner).
#define OSMIRA_DECLARE_OWNER_MESSAGE(Class) \
  class Class : public AUsrIO::AStdUsrMsg { \
    OSMIRA_MESSAGE_CLASS()                  \
   public:                                  \
    explicit Class(const VynObject* owner); \
  };
#define OSMIRA_DEFINE_OWNER_MESSAGE(Class, type, shortText, ...)                    \
  Class::Class(const VynObject* owner) : AStdUsrMsg(type, MakeOwnerOrigin(owner)) { \
    UpdShortText().AddText(shortText);                                              \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                       \
  }                                                                                 \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr);

/// Owner prefix, a sentence and the caller's text under a kind name:
/// (owner, text) with a fixed type.
#define OSMIRA_DECLARE_OWNER_TEXT_MESSAGE(Class)     \
  class Class : public AUsrIO::AStdUsrMsg {          \
    OSMIRA_MESSAGE_CLASS()                           \
   public:                                           \
    Class(const VynObject* owner, const char* text); \
  };
#define OSMIRA_DEFINE_OWNER_TEXT_MESSAGE(Class, type, shortText, kind, ...)                           \
  Class::Class(const VynObject* owner, const char* text) : AStdUsrMsg(type, MakeOwnerOrigin(owner)) { \
    UpdShortText().AddText(shortText).Add(ATex::MessageStringAsToken(text, kind));                    \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                                         \
  }                                                                                                   \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, nullptr);

/// As the owner-text shape, with the type given by the caller:
/// (owner, text, type).
#define OSMIRA_DECLARE_OWNER_TEXT_TYPED_MESSAGE(Class)             \
  class Class : public AUsrIO::AStdUsrMsg {                        \
    OSMIRA_MESSAGE_CLASS()                                         \
   public:                                                         \
    Class(const VynObject* owner, const char* text, int32_t type); \
  };
#define OSMIRA_DEFINE_OWNER_TEXT_TYPED_MESSAGE(Class, prototypeType, shortText, kind, ...)                          \
  Class::Class(const VynObject* owner, const char* text, int32_t type) : AStdUsrMsg(type, MakeOwnerOrigin(owner)) { \
    UpdShortText().AddText(shortText).Add(ATex::MessageStringAsToken(text, kind));                                  \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                                                       \
  }                                                                                                                 \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, nullptr, prototypeType);

/// As the owner-text shape, a warning (type 3) when the caller says so and
/// an error (type 5) otherwise: (owner, text, asWarning).
#define OSMIRA_DECLARE_OWNER_TEXT_WARNING_MESSAGE(Class)             \
  class Class : public AUsrIO::AStdUsrMsg {                          \
    OSMIRA_MESSAGE_CLASS()                                           \
   public:                                                           \
    Class(const VynObject* owner, const char* text, bool asWarning); \
  };
#define OSMIRA_DEFINE_OWNER_TEXT_WARNING_MESSAGE(Class, prototypeAsWarning, shortText, kind, ...) \
  Class::Class(const VynObject* owner, const char* text, bool asWarning)                          \
      : AStdUsrMsg(asWarning ? 3 : 5, MakeOwnerOrigin(owner)) {                                   \
    UpdShortText().AddText(shortText).Add(ATex::MessageStringAsToken(text, kind));                \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                                     \
  }                                                                                               \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, nullptr, prototypeAsWarning);

/// Owner prefix, a sentence, the name of a surface, "  :  " and the caller's
/// text as an "additional message": (owner, surface, text).
#define OSMIRA_DECLARE_OWNER_SURFACE_MESSAGE(Class)                            \
  class Class : public AUsrIO::AStdUsrMsg {                                    \
    OSMIRA_MESSAGE_CLASS()                                                     \
   public:                                                                     \
    Class(const VynObject* owner, const VynObject* surface, const char* text); \
  };
#define OSMIRA_DEFINE_OWNER_SURFACE_MESSAGE(Class, type, shortText, ...)           \
  Class::Class(const VynObject* owner, const VynObject* surface, const char* text) \
      : AStdUsrMsg(type, MakeOwnerOrigin(owner)) {                                 \
    UpdShortText()                                                                 \
        .AddText(shortText)                                                        \
        .Add(ATex::NameOf(surface, nullptr))                                       \
        .AddText("  :  ")                                                          \
        .Add(ATex::MessageStringAsToken(text, "additional message"));              \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                      \
  }                                                                                \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, nullptr, nullptr);
