// hini: the console program's key=value settings file, held as records.
//
// Each line of the file is one record of at most 103 characters; a longer
// line is split into records of 103 characters and its remainder; a record
// ends at its first NUL, and no record ends in a carriage return. Records
// that no key touches are written back unchanged and in their place. A file
// larger than any settings file, in bytes or in lines, is refused whole and
// never written over; every file within both bounds is read, and so is what
// save() writes back from it. Not thread safe.
#pragma once

#include <cstdint>

#include "engine/hmb.h"

class hini {
public:
    static constexpr int32_t record_bytes = 105;  // 104 characters and a NUL
    static constexpr int32_t slice_chars = 103;   // longest slice of a line read at once
    static constexpr int32_t name_limit = 255;
    // Bounds no settings file reaches: 16 MiB, and 1,048,576 lines.
    static constexpr int64_t file_limit = int64_t{16} << 20;
    static constexpr int32_t line_limit = int32_t{1} << 20;
    // Keys a program sets in one file; each may add a record or lengthen one.
    static constexpr int32_t key_room = 16;
    // The most that save() writes from a file within both bounds, and so the
    // most that load() reads: a line feed more for each 103 characters split
    // from a longer line, one ending a last line that had none, and a whole
    // record for each key set. 16,941,782 bytes in 1,211,477 records (127 MB
    // of them).
    static constexpr int64_t written_limit =
        file_limit + file_limit / slice_chars + 1 + int64_t{key_room} * record_bytes;
    static constexpr int32_t record_limit = line_limit + static_cast<int32_t>(file_limit / slice_chars) + key_room;

    hini();
    hini(const hini&) = delete;
    hini& operator=(const hini&) = delete;

    // Stores the file name; a longer one than name_limit is cut there.
    void set_name(const char* text);
    const char* name() const { return name_; }

    // 1 when the file cannot be opened or read (records unchanged); 2 when it
    // is larger than written_limit or its lines make more than record_limit
    // records (no records then, and refusal() says so; no more than
    // written_limit + 1 bytes are read, also of a file that grows meanwhile);
    // otherwise 0, and the records are the file's lines. A slice of a line
    // ends at its first NUL, and carriage returns ending it are dropped.
    int32_t load();
    // 2 when the records, as save() would write them, pass written_limit or
    // record_limit (no records then, and refusal() says so); 0 otherwise.
    // Called once the keys are set, so that a file is refused now rather
    // than rewritten into one that the next load refuses.
    int32_t check_rewrite();
    // The text for the user, naming the file, when the last load refused
    // it; null when it did not.
    const char* refusal() const { return refused_ ? refusal_ : nullptr; }
    // Value of the first record that begins with key and holds an "=": the
    // number after its first "=" (0 without digits, saturated beyond int32).
    // Left unchanged when no record matches.
    void get_int(const char* key, int32_t& value) const;
    // Rewrites the number after the first matching record's "=", or appends
    // "key=value"; a record set never exceeds slice_chars characters: where
    // the number has no room after the record's "=", the record becomes
    // "key=value".
    void set_int(const char* key, int32_t value);
    // Writes every record and a line feed: 0 when all reached the file, 1
    // when it cannot be created, a write failed or the file was refused (it
    // is left as it is then).
    int32_t save() const;

    int32_t count() const { return count_; }
    // Record i (0 .. count - 1).
    const char* record(int32_t i) const;

private:
    char* record_at(int32_t i);
    int32_t find(const char* key) const;
    void append(const char* text, int32_t length);
    int32_t refuse();

    hmb records_;
    int32_t count_ = 0;
    bool refused_ = false;
    char refusal_[name_limit + 96] = {};
    char name_[name_limit + 1] = {};
};
