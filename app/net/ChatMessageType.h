#pragma once

// Kinds of chat message, as a record's Type and the second element of command 2 carry them.
namespace ChatMessageType {
enum Type : int {
    Text = 1,
    Emoticon = 2,   // Content: the emoticon number as decimal text
    Picture = 3,    // Content: the address of the uploaded picture
    AlbumShare = 4, // Content: "cover|album id|class id|title"
};
} // namespace ChatMessageType
