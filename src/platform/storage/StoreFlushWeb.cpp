// In the browser the store's file lives in memory and is copied into the page's IndexedDB by the
// page (see web/page/pre.js). SQLite says when its data must reach the disk (a sync, the journal
// removed at the end of a commit): this file system layer wraps the default one and, at each of those
// moments, asks the page to copy the files over. The page coalesces the requests, counts the
// flushes and reports a write only once its flush has finished.
#include <emscripten.h>
#include <sqlite3.h>

#include <cstring>

namespace lq {
namespace {

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

struct File {
    sqlite3_file base;
    sqlite3_file* real; // the default layer's file, right after this struct
};

void RequestFlush() {
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.lqStore) Module.lqStore.dirty();
    });
}

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int Close(sqlite3_file* f) {
    int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
    RequestFlush();
    return rc;
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xRead(Real(f), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    int rc = Real(f)->pMethods->xSync(Real(f), flags);
    RequestFlush();
    return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    std::memset(f->real, 0, g_base->szOsFile);
    int rc = g_base->xOpen(g_base, name, f->real, flags, outFlags);
    // A file the default layer could not open has no methods; SQLite then calls no xClose on it.
    f->base.pMethods = f->real->pMethods ? &g_methods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    int rc = g_base->xDelete(g_base, name, syncDir);
    RequestFlush(); // the end of a commit in rollback-journal mode
    return rc;
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_base->xAccess(g_base, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_base->xFullPathname(g_base, name, n, out);
}

struct Register {
    Register() {
        sqlite3_initialize();
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base) return;
        g_vfs = *g_base;
        g_vfs.zName = "lq-flush";
        g_vfs.szOsFile = int(sizeof(File)) + g_base->szOsFile;
        g_vfs.xOpen = Open;
        g_vfs.xDelete = Delete;
        g_vfs.xAccess = Access;
        g_vfs.xFullPathname = FullPathname;
        g_vfs.pAppData = nullptr;
        g_vfs.pNext = nullptr;
        g_methods = sqlite3_io_methods{2,
                                       Close,
                                       Read,
                                       Write,
                                       Truncate,
                                       Sync,
                                       FileSize,
                                       Lock,
                                       Unlock,
                                       CheckReservedLock,
                                       FileControl,
                                       SectorSize,
                                       DeviceCharacteristics,
                                       ShmMap,
                                       ShmLock,
                                       ShmBarrier,
                                       ShmUnmap,
                                       nullptr,
                                       nullptr};
        sqlite3_vfs_register(&g_vfs, 1);
    }
} g_register;

} // namespace
} // namespace lq
