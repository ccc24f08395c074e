// The program's way into its store: raw values and blobs with their size
// companions under the product key of the current user, and the strings and
// integers of the main window's sub-key.
//
// Every operation outside a session reads the store file under its lock and,
// when it writes, writes the file back whole before it returns; a
// KuvoRegSession holds the lock and one image for several operations and
// writes them all at once (start-up reading and the close's saving each use
// one, so two programs never mix their values). Reading failures other than a
// missing key are thrown as ERegistryException. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/store/registry_image.h"
#include "app/store/store_file.h"

class hmb;

// "\Software\Kestrelvandomires\"
extern const char* const RegistryBasePath;
// "KUVO 2.70"
extern const char* const ProductKeyName;

// Blobs outside 1 .. this many bytes are refused.
constexpr int32_t blob_size_limit = 65536;

class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TKuvoReg {
public:
    // The store file is chosen when SetProductKey runs (DefaultStorePath
    // then), unless one is given here.
    TKuvoReg();
    explicit TKuvoReg(std::string store_path);
    ~TKuvoReg();
    TKuvoReg(const TKuvoReg&) = delete;
    TKuvoReg& operator=(const TKuvoReg&) = delete;

    // Key path := RegistryBasePath + ProductKeyName; called before any other
    // access.
    void SetProductKey();
    const std::string& KeyPath() const { return key_path_; }
    const std::string& StorePath() const { return store_path_; }

    // 0 when the key is missing. A missing value leaves the buffer and
    // returns 1; another type or a value longer than size throws; otherwise
    // the value's bytes fill the start of the buffer.
    int32_t ReadBinary(const std::string& name, void* buffer, int32_t size);
    // 0 when the key cannot be made (the store could not be read); a failed
    // write of the file throws.
    int32_t WriteBinary(const std::string& name, const void* buffer, int32_t size);
    // 0 when the key is missing. Name + " Size" must be a 32-bit value of
    // 1 .. blob_size_limit equal to the length of the binary value name;
    // anything else throws and leaves the buffer. On success the buffer holds
    // exactly the value (capacity, size = its length, position 0).
    int32_t ReadBlob(const std::string& name, hmb& buffer);
    // Writes name (the buffer's size bytes) and name + " Size".
    int32_t WriteBlob(const std::string& name, const hmb& buffer);
    // True when a value of that name, of any type, is under the product key.
    bool HasValue(const std::string& name);

    // Values under the product key (sub_key "") or a sub-key of it
    // ("MainWindow"). Reading gives nothing for a missing key or value and
    // for a value of another type; writing throws when the file cannot be
    // written.
    std::optional<std::string> ReadString(const std::string& sub_key, const std::string& name);
    std::optional<int32_t> ReadInteger(const std::string& sub_key, const std::string& name);
    void WriteString(const std::string& sub_key, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& sub_key, const std::string& name, int32_t value);
    void EraseValue(const std::string& sub_key, const std::string& name);

private:
    friend class KuvoRegSession;
    struct Open;
    class Scope;

    std::string Key(const std::string& sub_key) const;
    // Begin reads the file under the lock when no session is open; End
    // writes it when committing the outermost session changed it, and gives
    // the failure's text.
    void Begin();
    std::string End(bool commit);

    std::string store_path_;
    bool path_given_ = false;
    std::string key_path_;
    std::unique_ptr<Open> open_;
    int depth_ = 0;
};

// Holds the store's lock and one image from construction to Commit (or
// destruction, which drops what was not committed). Sessions nest: only the
// outermost one writes.
class KuvoRegSession {
public:
    explicit KuvoRegSession(TKuvoReg& reg);
    ~KuvoRegSession();
    KuvoRegSession(const KuvoRegSession&) = delete;
    KuvoRegSession& operator=(const KuvoRegSession&) = delete;

    // Writes the file when anything changed. Empty on success, else the text
    // to show the user; never throws. The session ends here.
    std::string Commit();
    // The text a Commit of any change would end with because the store may
    // not be written at all (it could not be read, or not locked); empty
    // when a write may be tried.
    std::string WriteRefusal() const;

private:
    TKuvoReg* reg_;
};
