#pragma once

// The first scene's office: what lies behind every panel while a game runs.
//
// | object                 | holds                                                              |
// |------------------------|--------------------------------------------------------------------|
// | "Office Scene"         | `OfficeView` (its own delay host), `DragBlockChecker`               |
// | "Office Level 1".."4"  | `OfficeLayout` of that level: wall, floor, six desks ("Desk 1".."6",|
// |                        | index 0 of the desk lists unused), the desk anchors the figures sit |
// |                        | at, the rooms with their seats and closed covers, the sign, the    |
// |                        | prop anchors 1 to 5                                                 |
// | "Room Anchors"         | "Stop 0", "Stop 1", "Stop 2": the camera stops at x -22, 0 and 22  |
// | "Props"                | the building, the celebration effects, two office items, two props |
// |                        | of each side room, the right room's indicator                       |
// | "Staff"                | the staff figures' parent                                           |
//
// "Room Panel" on the UI root's "Main Canvas" holds the `RoomPanel`, its
// template "Room Entry" (title, portrait, name, value badge, progress bar,
// share slider, the amount with its shadow and its bubble, the highlight),
// the column "Room Entries" the copies stack in and the three "Room Marks".
// "Office Overlay Canvas" (sorting order 1, under the panels) holds the
// "Bubble Layer" with the hidden template "Speech Bubble" (`SpeechBubbleWidget`:
// the speech with its text, the task, status and level bars, the level
// button, the symbol image, the skill popup template; five level colours;
// a pop clip of 0.8 s) and the "Marker Layer" with the hidden "Marker"
// (`MarkerWidget`), which the status HUD's marker pool copies into that
// layer; the office view holds the bubble template and its layer.
// "Main Camera" gets the `CameraHolder` with its two presets, (0, 0) where
// it starts and (0, 1.2) over the desks. Levels 1 to 3
// have one room (room 0, always open); level 4 has the left lab, the main
// office and the right lab side by side. Everything is drawn with the
// generated art's rounded rectangle (sliced) and circle, tinted: each level
// has its palette (the garage's concrete, the small office's beige and blue,
// the studio's teal, the headquarters' navy and oak). The founder's figures,
// one per level (`figurePrefabs`), are the prefabs "Office/Figure Founder
// Level 1".."4", the hired staff's four looks (`staffFigurePrefabs`) the
// prefabs "Office/Figure Staff 1".."4", each of layered shapes with a box
// collider. Each look also has its layered sprite figure: the part prefabs
// "Office/Figure Part <look> Body", "Arms", "Head" and "Hair" (a tinted
// sprite renderer and a `FigureLayerPart`) and the `SpriteDefinition`
// "Office/Figure Definition <look>" over the generated figure frames (12
// frames of 48 x 48 at full size; idle 0-1, work 2-5, walk 6-9, cheer 10-11).
// The labs' workers are drawn the same way, standing at their benches: the
// prefabs "Office/Lab Worker 1".."4" (two looks a lab, parts "Office/Figure
// Part Lab <n> ..." and definitions "Office/Figure Definition Lab <n>"), in
// the office view's `labWorkerPrefabs`; each lab room has thirteen seats,
// one a workplace. From the small office on the layout's sign shows the
// company's name (a mesh text) and a logo square, between the windows left
// of the trophy shelf; the garage has no sign.
// The camera flings on to the next room above two screen widths a second;
// the room entries' copies, "Left Room Entry" and "Right Room Entry", are
// drag blockers.

#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::Office
{
    // After the first scene and the UI root: it fills the installer's office references.
    bool PlanOfficeScene(Build& build, std::string& error);
}
