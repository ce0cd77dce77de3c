// Metabolism and ligament models on their own.
#include <gtest/gtest.h>
