// The store's bound at its edges: stores of exactly 64 MiB, read and
// rewritten. Apart from the store's other tests, which also run under
// ThreadSanitizer, where these would take minutes and test no thread.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/store/kuvo_reg.h"
#include "app/store/store_file.h"
#include "store_fixture.h"

namespace {

using storetest::StoreTest;

// Every store the program writes is one it reads at the next start: a
// rewrite of the largest store it reads is written when it stays within the
// bound; one that would pass it, also a hand-written store that grows by half
// when written back, keeps the earlier file byte for byte and says why, and
// the next start reads that file as before.
TEST_F(StoreTest, AStoreIsRewrittenOnlyIntoOneTheNextStartReads) {
    struct Case {
        const char* label;
        std::string (*text)(size_t size);
        void (*change)(TKuvoReg& reg);
        bool written;
    };
    const Case cases[] = {
        {"as_written_changed_within_the_bound", storetest::StoreAsWritten,
         [](TKuvoReg& reg) { reg.WriteInteger("", "Left", 2); }, true},
        {"as_written_one_byte_past_the_bound", storetest::StoreAsWritten,
         [](TKuvoReg& reg) {
             reg.WriteString("", "Pad", std::string(storetest::PadOfStoreAsWritten(store_file_limit) + 1, 'p'));
         },
         false},
        {"single_hex_digits", storetest::StoreOfSingleHexDigits,
         [](TKuvoReg& reg) { reg.WriteInteger("", "Left", 2); }, false},
    };
    const std::string refusal = "Can not write the program store " + path_ +
                                ": it would be larger than a store can be (64 MiB); the file is left as it was";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = c.text(store_file_limit);
        ASSERT_EQ(before.size(), store_file_limit);
        WriteText(before);
        try {
            c.change(reg_);
            EXPECT_TRUE(c.written) << "the write passed";
        } catch (const ERegistryException& e) {
            EXPECT_FALSE(c.written) << e.what();
            EXPECT_EQ(e.what(), refusal);
        }
        if (c.written) {
            EXPECT_EQ(std::filesystem::file_size(path_), store_file_limit);
        } else {
            EXPECT_TRUE(ReadText() == before) << "the file changed";
        }
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "Kestrelvandomires"))
            names.insert(entry.path().filename());
        EXPECT_EQ(names, (std::set<std::string>{"kuvo.reg", "kuvo.reg.lock"}));
        TKuvoReg next_start(path_);
        next_start.SetProductKey();
        EXPECT_EQ(next_start.ReadInteger("", "Left"), std::optional<int32_t>(c.written ? 2 : 1));
    }
}

}  // namespace
