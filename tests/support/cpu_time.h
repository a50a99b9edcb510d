#pragma once

#include <QtGlobal>

// CPU time of the whole process so far, threads that ended included: what a
// test compares instead of the clock, which a busy machine stretches at will.
qint64 processCpuMs();
