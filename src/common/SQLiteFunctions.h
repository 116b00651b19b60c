#pragma once
// The program's collations and SQL functions, registered on every connection it opens.
struct sqlite3;

// USER, USERNOCASE, SYSTEM, SYSTEMNOCASE; returns the first failing result, or 0.
int RegisterCollations(sqlite3* DB);
// uupper, ulower; returns the first failing result, or 0.
int RegisterFunctions(sqlite3* DB);
