#pragma once
// The call record that the test doubles share with the tests: one line per call, appended to the
// file named by the environment variable QUENRIDGE_TEST_RECORD (nothing is written when it is unset).

#include <string>
#include <string_view>

namespace testrecord {

inline constexpr const wchar_t* kRecordVariable = L"QUENRIDGE_TEST_RECORD";

void append(std::string_view line);

// UTF-8 bytes as lowercase hex, so that any text fits one line.
std::string hex(std::string_view bytes);

} // namespace testrecord
