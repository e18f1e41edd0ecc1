// An SQLite file system for tests that fails the n-th file operation (open,
// read, write, sync, lock) once or from then on, can refuse to write at all (a
// read-only folder), and can cut the power: every write since a file's last
// sync is dropped, as a disk's cache would drop it.
#pragma once

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace storetest {

// Compared with a running count of operations in fail(): once hits a single number, fromThenOn
// hits that number and those after it.
enum class Fault { none, once, fromThenOn };

class FaultVfs {
public:
  // Becomes SQLite's default file system until uninstall().
  void install() {
    real_ = sqlite3_vfs_find("unix");
    // Starting from a copy keeps the unix entries that are not replaced below. The copy's pAppData
    // then points at this object, so open() and remove() must hand real_, not the copy, to the
    // unix functions.
    vfs_ = *real_;
    vfs_.zName = "fault-test";
    // SQLite allocates this many bytes for each file handle: our File first, the unix system's own
    // handle right behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultVfs::open;
    vfs_.xDelete = &FaultVfs::remove;
    // SQLite keeps the pointer, so this object must stay at its address until uninstall().
    sqlite3_vfs_register(&vfs_, 1);
  }
  void uninstall() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }

  // Fails operation number `at` (from 1) once, or it and every later one.
  void arm(Fault fault, long at) {
    fault_ = fault;
    failAt_ = at;
    // Counting restarts here, so arm(Fault::none, 0) followed by ops() measures how many
    // operations a run makes.
    ops_ = 0;
    fired_ = false;
  }
  void disarm() { fault_ = Fault::none; }
  long ops() const { return ops_; }
  bool fired() const { return fired_; }
  // Looked at only in open(): a file that is already open keeps the access it was opened with.
  void refuseWrites(bool on) { refuseWrites_ = on; }

  // Puts every file back as it was at its last sync (or when first opened).
  void powerCut() {
    for (auto& [path, image] : synced_) {
      if (!image.existed) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        continue;
      }
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << image.bytes;
    }
    // The next open of a file takes a new image, starting from the contents just put back.
    synced_.clear();
  }

private:
  struct File {
    sqlite3_file base;
    FaultVfs* owner;
    std::string* path;
    // Relies on the layout promised by szOsFile: the unix handle begins where this File ends.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  struct Image {
    bool existed = false;
    std::string bytes;
  };

  bool fail() {
    ++ops_;
    // With failAt_ at 3, once fails operation 3 alone, while fromThenOn fails 3, 4, 5 and so on.
    // With none both sides are false and only the count moves.
    bool f = fault_ == Fault::once ? ops_ == failAt_ : fault_ == Fault::fromThenOn && ops_ >= failAt_;
    fired_ = fired_ || f;
    return f;
  }
  void remember(const std::string& path, bool always) {
    // A second open must not replace the image, or writes that were never synced would count as
    // kept.
    if (!always && synced_.count(path)) return;
    Image img;
    std::ifstream in(path, std::ios::binary);
    img.existed = static_cast<bool>(in);
    if (in) img.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    synced_[path] = std::move(img);
  }

  static FaultVfs* self(sqlite3_vfs* v) { return static_cast<FaultVfs*>(v->pAppData); }
  static File* file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

  static int open(sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    FaultVfs* s = self(v);
    File* ff = file(f);
    // SQLite calls xClose only on a handle whose pMethods is set, so every early return below
    // leaves nothing to close.
    ff->base.pMethods = nullptr;
    if (s->fail()) return SQLITE_CANTOPEN;
    const bool mainDb = flags & SQLITE_OPEN_MAIN_DB;
    // The main database falls back to a read-only open, as with a folder one may not write to.
    // Other files asked for with write access, such as a journal or log, fail to open.
    if (s->refuseWrites_ && (flags & SQLITE_OPEN_READWRITE)) {
      if (!mainDb) return SQLITE_CANTOPEN;
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    int rc = s->real_->xOpen(s->real_, name, ff->real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    ff->owner = s;
    // Owned by the handle and freed in close(). The name is null for SQLite's temporary files,
    // which get no image.
    ff->path = new std::string(name ? name : "");
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))) s->remember(name, false);
    ff->base.pMethods = &kMethods;
    return SQLITE_OK;
  }
  static int remove(sqlite3_vfs* v, const char* name, int syncDir) {
    FaultVfs* s = self(v);
    // A deleted file is forgotten, so a later power cut does not bring it back.
    s->synced_.erase(name);
    return s->real_->xDelete(s->real_, name, syncDir);
  }

  static int close(sqlite3_file* f) {
    File* ff = file(f);
    int rc = ff->real()->pMethods->xClose(ff->real());
    delete ff->path;
    return rc;
  }
  static int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    File* ff = file(f);
    if (ff->owner->fail()) return SQLITE_IOERR_READ;
    return ff->real()->pMethods->xRead(ff->real(), buf, n, off);
  }
  static int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    File* ff = file(f);
    if (ff->owner->fail()) return SQLITE_IOERR_WRITE;
    return ff->real()->pMethods->xWrite(ff->real(), buf, n, off);
  }
  static int sync(sqlite3_file* f, int flags) {
    File* ff = file(f);
    if (ff->owner->fail()) return SQLITE_IOERR_FSYNC;
    int rc = ff->real()->pMethods->xSync(ff->real(), flags);
    // Only a sync that succeeded moves the image forward. After a failed one the old image stays,
    // and powerCut() still drops the writes made since.
    if (rc == SQLITE_OK && ff->owner->synced_.count(*ff->path)) ff->owner->remember(*ff->path, true);
    return rc;
  }
  static int lock(sqlite3_file* f, int level) {
    File* ff = file(f);
    // An I/O error rather than SQLITE_BUSY, so SQLite does not call its busy handler and wait.
    if (ff->owner->fail()) return SQLITE_IOERR_LOCK;
    return ff->real()->pMethods->xLock(ff->real(), level);
  }
  // Passed on without being counted, so arm() cannot fail it. A power cut still undoes it, since
  // the image holds the whole file.
  static int truncate(sqlite3_file* f, sqlite3_int64 size) {
    return file(f)->real()->pMethods->xTruncate(file(f)->real(), size);
  }
  static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return file(f)->real()->pMethods->xFileSize(file(f)->real(), size);
  }
  static int unlock(sqlite3_file* f, int level) { return file(f)->real()->pMethods->xUnlock(file(f)->real(), level); }
  static int reserved(sqlite3_file* f, int* out) {
    return file(f)->real()->pMethods->xCheckReservedLock(file(f)->real(), out);
  }
  static int control(sqlite3_file* f, int op, void* arg) {
    return file(f)->real()->pMethods->xFileControl(file(f)->real(), op, arg);
  }
  static int sectorSize(sqlite3_file* f) { return file(f)->real()->pMethods->xSectorSize(file(f)->real()); }
  static int device(sqlite3_file* f) { return file(f)->real()->pMethods->xDeviceCharacteristics(file(f)->real()); }
  static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return file(f)->real()->pMethods->xShmMap(file(f)->real(), page, size, extend, out);
  }
  static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return file(f)->real()->pMethods->xShmLock(file(f)->real(), offset, n, flags);
  }
  static void shmBarrier(sqlite3_file* f) { file(f)->real()->pMethods->xShmBarrier(file(f)->real()); }
  static int shmUnmap(sqlite3_file* f, int deleteFlag) {
    return file(f)->real()->pMethods->xShmUnmap(file(f)->real(), deleteFlag);
  }

  // Version 2: shared memory (for the write-ahead log), no memory mapping.
  static constexpr sqlite3_io_methods kMethods = {2,        &close,      &read,   &write,   &truncate, &sync,
                                                  &fileSize, &lock,       &unlock, &reserved, &control, &sectorSize,
                                                  &device,   &shmMap,     &shmLock, &shmBarrier, &shmUnmap,
                                                  nullptr,   nullptr};

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  Fault fault_ = Fault::none;
  long failAt_ = 0;
  long ops_ = 0;
  bool fired_ = false;
  bool refuseWrites_ = false;
  // Keyed by path. Entries leave through remove() and powerCut(); closing a file or calling
  // uninstall() keeps them.
  std::map<std::string, Image> synced_;
};

}  // namespace storetest
