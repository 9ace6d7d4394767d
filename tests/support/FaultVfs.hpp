// A SQLite file layer for tests that makes the disk full or the folder read-only on demand.
//
// Install() puts it in front of the default layer, once per process; it passes everything through
// until a test sets a fault:
// - Full: every write and growth of a file answers SQLITE_FULL, as a full disk does;
// - ReadOnly: files open for reading only, and a file that does not exist cannot be made, as in a
//   folder without write permission (which root, who runs CI, would otherwise ignore).
// Faults are process-wide: a test sets them through a ScopedFault, which clears them at scope end.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <filesystem>

namespace testbed {

class FaultVfs {
public:
    static inline std::atomic<bool> Full{false};
    static inline std::atomic<bool> ReadOnly{false};

    static void Install() {
        static const bool installed = [] {
            static sqlite3_vfs vfs;
            s_real = sqlite3_vfs_find(nullptr);
            vfs = *s_real;
            vfs.zName = "vdd-fault";
            vfs.szOsFile = static_cast<int>(sizeof(File)) + s_real->szOsFile;
            vfs.xOpen = Open;
            sqlite3_vfs_register(&vfs, 1);
            return true;
        }();
        (void)installed;
    }

    struct ScopedFault {
        std::atomic<bool>& fault;
        explicit ScopedFault(std::atomic<bool>& f) : fault(f) { fault = true; }
        ~ScopedFault() { fault = false; }
    };

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // follows this struct in the same allocation
    };

    static inline sqlite3_vfs* s_real = nullptr;

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->base.pMethods = nullptr;
        if (ReadOnly && name && (flags & SQLITE_OPEN_READWRITE)) {
            if (!std::filesystem::exists(name)) return SQLITE_CANTOPEN;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int rc = s_real->xOpen(s_real, name, f->real, flags, outFlags);
        if (f->real->pMethods) f->base.pMethods = Methods(f->real->pMethods);
        return rc;
    }

    static const sqlite3_io_methods* Methods(const sqlite3_io_methods* real) {
        static sqlite3_io_methods methods;
        static const sqlite3_io_methods* wrapped = nullptr;
        if (wrapped == real) return &methods;
        wrapped = real;
        methods = *real;
        methods.xClose = [](sqlite3_file* f) {
            const int rc = Real(f)->pMethods->xClose(Real(f));
            f->pMethods = nullptr;
            return rc;
        };
        methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xRead(Real(f), b, n, o);
        };
        methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            if (Full) return SQLITE_FULL;
            return Real(f)->pMethods->xWrite(Real(f), b, n, o);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return Real(f)->pMethods->xTruncate(Real(f), size);
        };
        methods.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        };
        methods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            if (Full && op == SQLITE_FCNTL_SIZE_HINT) return SQLITE_FULL;
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
        };
        methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int del) {
            return Real(f)->pMethods->xShmUnmap(Real(f), del);
        };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return Real(f)->pMethods->xFetch(Real(f), o, n, p);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return Real(f)->pMethods->xUnfetch(Real(f), o, p);
        };
        return &methods;
    }
};

}  // namespace testbed
