#pragma once

#include "game/board/BoardGrid.h"
#include "game/board/BookMeta.h"

#include <memory>
#include <numeric>
#include <vector>

// Small builders for books and boards used across the board tests.
namespace BoardTestBooks
{

using namespace QLX::Runtime;

// A book carrying every grouping (colour, language, genre set to group) with every order value set to order.
inline BookMeta Book(int group, int order = 0)
{
    BookMeta book;
    book.GroupMask = BookGroupMask::ColorPalette | BookGroupMask::Language | BookGroupMask::Genre;
    book.ColorIndex = group;
    book.LanguageId = group;
    book.GenreId = group;
    book.VolumeIndex = order;
    book.HeightBin = order;
    book.LetterIndex = order;
    book.TargetOrdinal = order;
    return book;
}

// A book without any grouping flag.
inline BookMeta Unflagged(int group, int order = 0)
{
    BookMeta book = Book(group, order);
    book.GroupMask = BookGroupMask::None;
    return book;
}

inline BookMeta Mosaic(int targetId, int targetIcon, bool flagged = true)
{
    BookMeta book;
    book.GroupMask = flagged ? BookGroupMask::ImageMosaic : BookGroupMask::None;
    book.TargetId = targetId;
    book.TargetIcon = targetIcon;
    return book;
}

// Ids follow the catalog order.
inline std::vector<BookMeta> Numbered(std::vector<BookMeta> books)
{
    for (size_t i = 0; i < books.size(); ++i)
    {
        books[i].Id = static_cast<int32_t>(i);
    }
    return books;
}

inline std::vector<int32_t> Identity(size_t count)
{
    std::vector<int32_t> layout(count);
    std::iota(layout.begin(), layout.end(), 0);
    return layout;
}

// A grid whose start layout is `start` and whose goal is the identity layout.
inline BoardGrid MakeGrid(const BoardDimensions& dims, const std::vector<BookMeta>& catalog, std::vector<int32_t> start)
{
    auto startState = std::make_shared<BoardState>(dims, catalog, std::move(start));
    auto goalState = std::make_shared<BoardState>(dims, catalog, Identity(catalog.size()));
    return BoardGrid(startState, goalState);
}

// Books laid out in catalog order.
inline BoardGrid MakeGrid(const BoardDimensions& dims, const std::vector<BookMeta>& books)
{
    auto catalog = Numbered(books);
    return MakeGrid(dims, catalog, Identity(catalog.size()));
}

} // namespace BoardTestBooks
