/*
 * Implements the store over a text image of the store file. Each value operation opens a Scope,
 * whose Begin locks and loads the file unless a session already did; the operation then works on
 * the shared image in open_, and a write calls finish, which saves through End. depth_ counts the
 * open levels of Scopes and KuvoRegSessions: only the level that takes it from 0 to 1 creates
 * open_, and only the one that takes it back to 0 saves and frees it. Keys are the root name, the
 * key path and an optional sub-key, joined by backslashes.
 */
#include "app/store/kuvo_reg.h"

#include <cstring>
#include <string_view>

#include "engine/hmb.h"

const char* const RegistryBasePath = "\\Software\\Kestrelvandomires\\";
const char* const ProductKeyName = "KUVO 2.70";

namespace {

constexpr char root_key[] = "HKEY_CURRENT_USER";
constexpr std::string_view read_failure = "Can not read";
constexpr std::string_view write_failure = "Can not write";

[[noreturn]] void throwRegistryError(const std::string& text) { throw ERegistryException(text); }

// Appended in place: GCC 12 misreads the rvalue concatenation of the two as
// an overflow.
std::string product_key_path() {
    std::string path = RegistryBasePath;
    path += ProductKeyName;
    return path;
}

}  // namespace

// One image of the store file, read under its lock.
struct TKuvoReg::Open {
    RegistryImage image;
    StoreLock lock;
    std::string load_error;  // the file could not be read: no key opens
    std::string lock_error;  // no lock: nothing may be written
    bool changed = false;

    // Why nothing may be written, empty when a write may be tried. A file
    // that could not be read is not written over (what it holds would be
    // lost): the user reads the same cause, told as the write it stops.
    std::string write_refusal() const {
        if (load_error.empty()) return lock_error;
        // A load error beginning "Can not read" is retold as a write: "Can not read X" becomes
        // "Can not write X". Other load errors pass unchanged, and a lock error only counts when
        // the file loaded.
        if (load_error.rfind(read_failure, 0) != 0) return load_error;
        return std::string(write_failure) + load_error.substr(read_failure.size());
    }
};

// One operation: its own session unless one is open.
class TKuvoReg::Scope {
public:
    explicit Scope(TKuvoReg& reg) : reg_(reg) { reg_.Begin(); }
    ~Scope() {
        // An operation that returns early or throws ends its level without writing. At the
        // outermost level its changes are dropped; inside a session they stay in the image for the
        // session's Commit.
        if (!ended_) reg_.End(false);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    Open& open() { return *reg_.open_; }
    // Ends the operation; a failure to write the file is thrown.
    void finish() {
        // Marked ended before End runs, so when the error thrown below unwinds through the
        // destructor, the level is not ended a second time and depth_ stays right.
        ended_ = true;
        if (std::string error = reg_.End(true); !error.empty()) throwRegistryError(error);
    }

private:
    TKuvoReg& reg_;
    bool ended_ = false;
};

TKuvoReg::TKuvoReg() : key_path_(product_key_path()) {}

TKuvoReg::TKuvoReg(std::string store_path)
    : store_path_(std::move(store_path)), path_given_(true), key_path_(product_key_path()) {}

TKuvoReg::~TKuvoReg() = default;

void TKuvoReg::SetProductKey() {
    key_path_ = product_key_path();
    // The store path is recomputed on every call unless the constructor was given one.
    if (!path_given_) store_path_ = DefaultStorePath();
}

std::string TKuvoReg::Key(const std::string& sub_key) const {
    // Key({}) is the product key itself; Key("MainWindow") appends a backslash and "MainWindow".
    // The key path begins with a backslash, so the root name joins it directly.
    std::string key = root_key + key_path_;
    if (!sub_key.empty()) key += "\\" + sub_key;
    return key;
}

void TKuvoReg::Begin() {
    // Post-increment: only the call that finds depth_ at 0 opens the file; nested calls only
    // count.
    if (depth_++ > 0) return;
    if (store_path_.empty()) store_path_ = DefaultStorePath();
    open_ = std::make_unique<Open>();
    Open& o = *open_;
    // A lock error is only recorded here. Reads go on, and the error stops a save only at End.
    o.lock_error = o.lock.acquire(store_path_, true);
    // A folder we may not write still lets us read under an existing lock,
    // or unlocked: nobody else can write there either.
    if (!o.lock.held() && o.lock.acquire(store_path_, false).empty()) o.lock_error.clear();
    // The file is loaded even without a lock. A load failure makes every read find nothing and
    // every write be refused.
    o.load_error = StoreFile(store_path_).load(o.image);
}

std::string TKuvoReg::End(bool commit) {
    // Inner levels only count down. Their changes stay in the image until the outermost level
    // ends.
    if (--depth_ > 0) return {};
    std::string error;
    const Open& o = *open_;
    // An unchanged image is never saved, so a missing lock fails only operations that changed
    // something.
    if (commit && o.changed) {
        error = o.write_refusal();
        if (error.empty()) error = StoreFile(store_path_).save(o.image);
    }
    // open_ is freed even when saving failed, and the unsaved changes go with it.
    open_.reset();
    return error;
}

int32_t TKuvoReg::ReadBinary(const std::string& name, void* buffer, int32_t size) {
    Scope scope(*this);
    const Open& o = scope.open();
    const std::string key = Key({});
    // Gives 0 both for an unreadable file and for a missing key. has_key also accepts a key that
    // exists only through a section under it.
    if (!o.load_error.empty() || !o.image.has_key(key)) return 0;
    const RegValue* value = o.image.find(key, name);
    if (!value) return 1;
    if (value->type != RegValueType::Binary) throwRegistryError("Invalid data type for '" + name + "'");
    // A negative size throws as soon as the value exists. A shorter value fills only its own
    // length: a 4-byte value in a 10-byte buffer sets the first 4 bytes and leaves the rest
    // untouched.
    if (size < 0 || value->bytes.size() > static_cast<size_t>(size))
        throwRegistryError("Value '" + name + "' is too long");
    if (!value->bytes.empty()) std::memcpy(buffer, value->bytes.data(), value->bytes.size());
    return 1;
}

int32_t TKuvoReg::WriteBinary(const std::string& name, const void* buffer, int32_t size) {
    Scope scope(*this);
    Open& o = scope.open();
    // A negative size gives 0 and writes nothing. A missing lock is reported only when finish
    // saves.
    if (!o.load_error.empty() || size < 0) return 0;
    o.image.set(Key({}), name, RegValue::binary(static_cast<const uint8_t*>(buffer), static_cast<size_t>(size)));
    o.changed = true;
    scope.finish();
    return 1;
}

int32_t TKuvoReg::ReadBlob(const std::string& name, hmb& buffer) {
    Scope scope(*this);
    const Open& o = scope.open();
    const std::string key = Key({});
    if (!o.load_error.empty() || !o.image.has_key(key)) return 0;
    const std::string size_name = name + " Size";
    const RegValue* size = o.image.find(key, size_name);
    // Once the key exists, a missing size companion throws instead of giving 0.
    if (!size) throwRegistryError("Value '" + size_name + "' is missing");
    if (size->type != RegValueType::Dword) throwRegistryError("Invalid data type for '" + size_name + "'");
    const uint32_t n = size->dword;
    // A size of 0 is refused as well: 65536 passes, 65537 throws.
    if (n < 1 || n > static_cast<uint32_t>(blob_size_limit))
        throwRegistryError("Value '" + size_name + "' is out of range");
    const RegValue* value = o.image.find(key, name);
    if (!value) throwRegistryError("Value '" + name + "' is missing");
    if (value->type != RegValueType::Binary) throwRegistryError("Invalid data type for '" + name + "'");
    if (value->bytes.size() != n) throwRegistryError("Value '" + name + "' does not have the length of its size");
    buffer.reset(static_cast<int32_t>(n));
    buffer.append(value->bytes.data(), static_cast<int32_t>(n));
    buffer.set_pos(0);
    return 1;
}

int32_t TKuvoReg::WriteBlob(const std::string& name, const hmb& buffer) {
    Scope scope(*this);
    Open& o = scope.open();
    if (!o.load_error.empty()) return 0;
    const std::string key = Key({});
    // The size companion and the blob go into the same image and are saved together by finish.
    o.image.set(key, name + " Size", RegValue::integer(static_cast<uint32_t>(buffer.size())));
    o.image.set(key, name, RegValue::binary(buffer.buf(), static_cast<size_t>(buffer.size())));
    o.changed = true;
    scope.finish();
    return 1;
}

bool TKuvoReg::HasValue(const std::string& name) {
    Scope scope(*this);
    const Open& o = scope.open();
    // Only entries whose values parsed are found, and an unreadable store gives false.
    return o.load_error.empty() && o.image.find(Key({}), name) != nullptr;
}

std::optional<std::string> TKuvoReg::ReadString(const std::string& sub_key, const std::string& name) {
    Scope scope(*this);
    const Open& o = scope.open();
    if (!o.load_error.empty()) return std::nullopt;
    const RegValue* value = o.image.find(Key(sub_key), name);
    if (!value || value->type != RegValueType::String) return std::nullopt;
    return value->text;
}

std::optional<int32_t> TKuvoReg::ReadInteger(const std::string& sub_key, const std::string& name) {
    Scope scope(*this);
    const Open& o = scope.open();
    if (!o.load_error.empty()) return std::nullopt;
    const RegValue* value = o.image.find(Key(sub_key), name);
    if (!value || value->type != RegValueType::Dword) return std::nullopt;
    // The dword comes back as int32_t, so 0xffffffff reads as -1; WriteInteger's cast makes -1
    // round-trip.
    return static_cast<int32_t>(value->dword);
}

void TKuvoReg::WriteString(const std::string& sub_key, const std::string& name, const std::string& value) {
    Scope scope(*this);
    Open& o = scope.open();
    // An unreadable store refuses at once; a missing lock surfaces only from finish.
    if (!o.load_error.empty()) throwRegistryError(o.write_refusal());
    o.image.set(Key(sub_key), name, RegValue::string(value));
    o.changed = true;
    scope.finish();
}

void TKuvoReg::WriteInteger(const std::string& sub_key, const std::string& name, int32_t value) {
    Scope scope(*this);
    Open& o = scope.open();
    if (!o.load_error.empty()) throwRegistryError(o.write_refusal());
    o.image.set(Key(sub_key), name, RegValue::integer(static_cast<uint32_t>(value)));
    o.changed = true;
    scope.finish();
}

void TKuvoReg::EraseValue(const std::string& sub_key, const std::string& name) {
    Scope scope(*this);
    Open& o = scope.open();
    if (!o.load_error.empty()) throwRegistryError(o.write_refusal());
    // Erasing a value that is not there leaves changed false, so finish saves nothing.
    if (o.image.erase(Key(sub_key), name)) o.changed = true;
    scope.finish();
}

KuvoRegSession::KuvoRegSession(TKuvoReg& reg) : reg_(&reg) { reg_->Begin(); }

KuvoRegSession::~KuvoRegSession() {
    if (reg_) reg_->End(false);
}

std::string KuvoRegSession::Commit() {
    if (!reg_) return {};
    TKuvoReg* reg = reg_;
    // Cleared before End, so the destructor after a Commit ends nothing, and a second Commit
    // returns empty.
    reg_ = nullptr;
    return reg->End(true);
}

// Empty once the session has committed, because reg_ is then null.
std::string KuvoRegSession::WriteRefusal() const { return reg_ ? reg_->open_->write_refusal() : std::string(); }
