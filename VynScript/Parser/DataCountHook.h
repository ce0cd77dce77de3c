#pragma once
/// What a value's owner learns when the value's data changes its number of
/// elements: an owner that keeps the elements in a block of its own
/// (ADataTemplate::UseGivenStorage) can no longer read the block as
/// holding the count it gave. One hook per process, installed by the
/// library above that needs it; none by default.

class VynValue;

/// Installs hook (null removes it); it is called with the value whose data
/// changed its count, after the change.
void SetDataCountChangedHook(void (*hook)(VynValue& value));
/// Calls the hook, if one is installed, with value.
void ReportDataCountChanged(VynValue& value);
