// The program's version record.
#pragma once

constexpr int kVersionMajor = 2012;
constexpr int kVersionMinor = 205;
constexpr int kVersionRevision = 100;
