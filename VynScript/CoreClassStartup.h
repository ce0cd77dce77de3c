#pragma once
/// Start-up construction of the records of the core table.

/// Builds the record of every class of CoreClasses.def, ancestors first, so
/// that the type map knows every core class, listed by a library or not. The
/// application's start-up calls it before anything asks for a record; later
/// calls only return existing records.
void BuildCoreClassRecords();
