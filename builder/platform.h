// platform.h - the host services the builder's engine and command runner need:
// file times, touching a file, exclusive creation of temporary files, and starting
// programs (directly or through the command interpreter) and waiting for them, and a
// deep stack for the recursive walks of makefiles.
//
// Everything here is a thin layer over the host's calls; nothing knows makefiles.
// On failure the routines leave the host's error code in errno for the caller's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// File times are seconds in a signed 32-bit number; NO_TIME means "does not exist or
// not dealt with yet".
using FileTime = int32_t;
constexpr FileTime NO_TIME = INT32_MIN;

// The modification time of a file in seconds, cut into a signed 32-bit number, or
// none when the file cannot be looked at.
std::optional<int32_t> platform_mtime(const std::string &name);

// The current time in seconds as a signed 32-bit number.
int32_t platform_now();

// Sets the file's modification (and access) time to now. False with errno set on failure.
bool platform_set_time_now(const std::string &name);

// Creates an empty file readable and writable by everybody the umask allows.
bool platform_create_empty(const std::string &name);

// Creates name exclusively (never an existing file or link), readable and writable by
// the owner only; the open descriptor, or -1 with errno set (EEXIST when it exists).
int platform_create_exclusive(const std::string &name);

// True when a file of that name exists (a dangling link counts too).
bool platform_exists(const std::string &name);

// Starts the program named by argv[0], searched along PATH, with argv as its arguments,
// and waits for it. The exit code; 128 + the signal number for a child ended by a
// signal; -1 with errno set when it could not be started.
int platform_run_program(const std::vector<std::string> &argv);

// Hands line to the command interpreter (/bin/sh -c line) and waits; codes as above.
int platform_run_shell(const std::string &line);

// Removes a file. False with errno set on failure.
bool platform_remove(const std::string &name);

// Calls fn(arg) on a stack of the given size and returns its result. The call runs on a
// thread of its own while the calling thread only waits for it (the interrupt signal is
// then delivered to the running thread); when no such thread can be made, fn runs here.
int platform_call_on_stack(size_t bytes, int (*fn)(void *), void *arg);

// The size of the stack the work runs on: the one platform_call_on_stack asked for, or,
// when it could not be had (or before it is called), the process's own stack limit
// (8 MiB when that is unlimited).
size_t platform_work_stack_bytes();

// True when less than STACK_RESERVE_BYTES of the working stack are left below the caller:
// the recursive walks test it, so that a makefile too deep for the stack ends with a
// message instead of a signal.
constexpr size_t STACK_RESERVE_BYTES = size_t{256} << 10;
bool platform_stack_short();
