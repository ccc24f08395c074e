// The console program's printers: the engine's text hooks and its warning
// line, all on standard output. Texts are printed as they are, never used as
// a format.
#pragma once

// Information hook: the text, then a flush.
void print_info(const char* text);
// Status hook: the text, unflushed.
void print_status(const char* text);
// "WARN: " + text + line feed.
void print_warning(const char* text);
// An alert for the user (a conversion that cannot be opened): the text and a
// line feed on standard error, apart from the report.
void print_alert(const char* text);
