#pragma once

// Root reads and enters every folder whatever its mode, so tests of unreadable
// folders mean nothing as root. Called first in such a test: as root it runs the
// same test function again in a child process as user "nobody" (through setpriv),
// fails the running test when that child fails, and returns true: the caller then
// returns at once. Otherwise it returns false and the caller goes on as itself.
// The child has ZZ_AS_NOBODY set: a main() that runs several test classes runs
// only the calling one then.
bool reranAsNobody();
