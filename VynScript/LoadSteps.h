#pragma once
/// The steps of a model load, in the order the load runs them: a load asked
/// to stop after one of them leaves the model as that step left it (a scanned
/// token list, parsed name scopes, an unlinked object tree, ...), and a later
/// call can run the rest. Each step opens with its progress line
/// ("Scanning...", "Passing...", ...); `Loaded` is the last one: output
/// marks, the modified-values file and "Loaded successfully.".

enum class ALoadStep { Scan, Parse, ConstructTree, LinkIds, EvaluateConstants, Configure, Evaluate, Loaded };
