#pragma once
// The demo's read-only books: the town chronicle (book 0) and two more, in the server's
// books.idx/books.mul (members of the server data, demo_content). A book is written as
// paragraphs and poured into pages as the book window shows them, in the books' font: every
// line fits its page's width and every page holds no more lines than it shows.
#include <string>
#include <vector>

class CFontTable;

constexpr int kChronicleBook = 0;

// Paragraphs into pages: each paragraph starts a line of its own, a line breaks at the last
// blank that keeps it within the page's width, and a page takes the lines the window shows
// above its foot. `fonts` holds the books' text font.
std::vector<std::vector<std::string>> PourBookText(const CFontTable& fonts,
                                                   const std::vector<std::string>& paragraphs);

// A read-only book as the server's book files hold it in its slot. Plain strings, so that the
// client's tests read the shipped books too.
struct DemoBook {
    int slot = 0;
    std::string title;  // at most 59 characters
    std::string author;  // at most 29 characters
    std::vector<std::vector<std::string>> pages;
};

// The books, deterministic, poured in `fonts`.
std::vector<DemoBook> DemoReadOnlyBooks(const CFontTable& fonts);
// The same in the game's built books font; empty with a message when the font cannot be made.
std::vector<DemoBook> DemoReadOnlyBooks(std::string* error = nullptr);
