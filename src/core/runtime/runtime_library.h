#pragma once

#include <QLibrary>
#include <QLoggingCategory>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcLibraries)

// A table member per function of an X-macro list, typed as the library's header
// declares it.
#define ZZ_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
// For RuntimeLibrary::load's `fill`: resolves one listed function into `table`.
#define ZZ_LIBRARY_RESOLVE(name) library.resolve(table.name, #name);

// Shared libraries opened when a feature first needs them rather than at program
// start, where they and what they pull in would slow every launch. Their
// functions are looked up by name into a table of pointers.
class RuntimeLibrary {
  public:
    // A library by its soname, lib`name`.so.`major`: the major version of the
    // headers built against, so that the structures they describe are the ones
    // the library uses.
    struct Soname {
        const char* name;
        int major;
    };

    // The table `fill(library, table)` makes from `libraries`, or null when one of them cannot be
    // opened, a function is missing or `fill` returns false; why goes to `log`.
    // Meant to run once, for the static a `get()` keeps: the first use, on any
    // thread, then decides for the process, failure included.
    template <typename Table, typename Fill>
    static std::unique_ptr<Table> load(const std::vector<Soname>& libraries,
                                       const QLoggingCategory& log, Fill fill) {
        RuntimeLibrary library(libraries, log);
        if (!library.isOpen()) return nullptr;
        auto table = std::make_unique<Table>();
        const bool filled = fill(library, *table);
        return filled && library.complete() ? std::move(table) : nullptr;
    }

    // Sets `into` to `symbol` from the first library that has it. A missing one
    // is logged and leaves the table incomplete.
    template <typename T>
    void resolve(T*& into, const char* symbol) {
        into = reinterpret_cast<T*>(find(symbol));
    }
    // Whether every symbol asked for so far was found.
    bool complete() const { return !missing_; }

  private:
    RuntimeLibrary(const std::vector<Soname>& libraries, const QLoggingCategory& log);

    bool isOpen() const { return open_; }
    QFunctionPointer find(const char* symbol);

    const QLoggingCategory& log_;
    // A loaded library stays loaded when its QLibrary goes.
    std::vector<std::unique_ptr<QLibrary>> libraries_;
    bool open_ = true;
    bool missing_ = false;
};
