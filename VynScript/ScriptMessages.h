#pragma once
/// The message registration of the script core's library: every message
/// class of the script core bound to its group and number, in the order of
/// the library, and its record factory handed to the library's callback list.

#include <functional>

class MessageClass;

/// Receives, in registration order, the record factory of each class that a
/// library's message registration binds.
using MessageCallbackSink = std::function<void(MessageClass* (*)())>;

/// Registers the script core's message classes in runs by group: SYS, FILE,
/// SCN, FUN, OBJ, PRS (in number order, whichever table holds the row), EXP
/// (in its table's order), MPRS, then any other group in table order. Within
/// a run, classes come in the order of their table. Running it again binds
/// nothing new and adds no record twice; it hands every factory over again.
void RegisterScriptMessageClasses(const MessageCallbackSink& addCallback);
