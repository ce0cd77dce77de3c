#pragma once
/// The data files of interpolation functions: one data point per line, the
/// parameter value first, then one value per output component, separated by
/// white space, commas or both. Lines that do not start with a number are
/// comments, and so is whatever follows the numbers of a data line. The first
/// data line fixes the number of values per line.

#include <string>
#include <string_view>
#include <vector>

#include "math/FunMessage.h"

namespace AMath {

/// What a data file gave: the points and the messages about it, with line
/// numbers where they concern one line.
struct InterpolDataFile {
  std::vector<double> T;
  /// components rows of T.size() points, row-major.
  std::vector<double> data;
  int components = 0;
  FunMsgList messages;

  /// False when an error ended the reading; T and data are then empty.
  bool IsRead() const { return !EndsWork(messages); }
};

/// How the lines of a file are laid out where the reader knows it in advance.
struct InterpolFileLayout {
  /// Values of each data line (parameter and components); 0 lets the first
  /// data line fix it.
  int valuesPerLine = 0;
  /// A carriage return without a line feed after it also ends a line (files
  /// written by old Mac programs).
  bool loneCrEndsLine = false;
};

/// Parses the bytes of a data file. With continueOnErrors, lines with too
/// many or too few values are reported (type 4) and read on: extra values
/// are dropped, missing ones become the largest finite double; without it
/// the first such line ends the reading (type 5).
InterpolDataFile ParseInterpolDataFile(std::string_view text, bool continueOnErrors,
                                       const InterpolFileLayout& layout = {});

/// Reads and parses the file; "The data file does not exist." when it cannot
/// be opened.
InterpolDataFile ReadInterpolDataFile(const std::string& path, bool continueOnErrors,
                                      const InterpolFileLayout& layout = {});

}  // namespace AMath
