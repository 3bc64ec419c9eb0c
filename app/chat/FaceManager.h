#pragma once

class FaceUI;

// The emoticon table: numbers 1 to 85, pictures :/emoticons/F001.gif to F085.gif.
class FaceManager {
public:
    static constexpr int Count = 85;

    // A new picture of emoticon id (the caller owns it); null for any other number.
    static FaceUI *getCla(int id);
    // Scales face evenly so that its width becomes w of the screen width.
    static void scale(FaceUI *face, double w);
};
