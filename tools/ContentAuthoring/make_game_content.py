#!/usr/bin/env python3
"""Writes the game's content texts under data/game/ from the tables below.

The tables are the one place the content is edited: a record that several
texts name (a designated research record is both in the list of all records
and in its slot) is written from one row, so the copies never drift apart.
Run it from the repository root after changing a table; the output is
deterministic (sorted nothing, written in table order, two-space indents).
"""

import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "data", "game")

# ---------------------------------------------------------------------------
# Genres, in the order of every six-number genre table.
GENRES = ["action", "adventure", "roleplaying", "simulation", "strategy", "puzzle"]

# ---------------------------------------------------------------------------
# Research records.
#
# Category texts as the registry reads them: the experience keys of the market
# and sound categories, "graphics", "general" for none, otherwise the
# category's own name with spaces.
GRAPHICS = "graphics"
SOUND = "experience_sound"
MARKET = "research_category_market"
DESIGN = "Game Design"
STORY = "Story Telling"
ENGINE = "Engine Tech"
AI = "Artificial Intelligence"
PLATFORMS = "Platform Support"
HARDWARE = "Hardware Lab"
NONE = "general"

LEVELS = [1, 2, 4, 6, 8, 10, 12, 14]

# (slot, id, category, level, group weights design/tech/research/speed, generation)
# Levelled records take their costs from the level table; the rest carry
# their own values in OVERRIDES.
RESEARCH = [
    ("D1", "game_analysis", NONE, None, (0.5, 0.5, 1.0, 0.0), None),
    ("D2", "advanced_development", NONE, None, (0.5, 0.5, 1.0, 0.0), None),
    # Engine technology: the base library, the design-focused series A (D4..D8)
    # and the tech-focused series B (D9..D15), named by the two patterns.
    ("D3", "k1", ENGINE, 1, (0.0, 1.0, 0.0, 0.5), 1),
    ("D4", "k2", ENGINE, 1, (1.0, 0.5, 0.0, 0.0), 1),
    ("D5", "engine_series_a_2", ENGINE, 2, (1.0, 0.5, 0.0, 0.0), 2),
    ("D6", "k4", ENGINE, 4, (1.0, 0.5, 0.5, 0.0), 3),
    ("D7", "k5", ENGINE, 6, (1.5, 0.5, 0.5, 0.0), 4),
    ("D8", "k6", ENGINE, 8, (1.5, 1.0, 0.5, 0.0), 5),
    ("D9", "k7", ENGINE, 2, (0.0, 1.0, 0.0, 0.0), 1),
    ("D10", "k8", ENGINE, 4, (0.0, 1.0, 0.5, 0.0), 2),
    ("D11", "k9", ENGINE, 6, (0.5, 1.0, 0.0, 0.5), 3),
    ("D12", "k10", ENGINE, 8, (0.5, 1.5, 0.0, 0.5), 4),
    ("D13", "engine_series_b_5", ENGINE, 10, (0.5, 1.5, 0.0, 0.5), 5),
    ("D14", "engine_series_b_6", ENGINE, 12, (0.5, 1.5, 0.5, 0.5), 6),
    ("D15", "engine_series_b_7", ENGINE, 14, (0.5, 1.5, 0.5, 1.0), 7),
    ("D16", "engine_licensing", ENGINE, 10, (0.0, 1.0, 0.5, 1.0), 6),
    # Platform support.
    ("D17", "k3", PLATFORMS, 1, (0.0, 1.0, 0.0, 0.5), 1),
    ("D18", "multi_platform", PLATFORMS, 2, (0.0, 1.0, 0.0, 1.0), 2),
    ("D19", "platform_online_services", PLATFORMS, 4, (0.5, 1.0, 0.0, 0.0), 3),
    ("D20", "platform_gamepads", PLATFORMS, 2, (0.5, 0.5, 0.0, 0.0), 2),
    ("D21", "platform_touch_controls", PLATFORMS, 6, (1.0, 0.5, 0.0, 0.0), 4),
    ("D22", "platform_streaming", PLATFORMS, 8, (0.0, 1.5, 0.5, 0.0), 5),
    # Outside every group: the sprite pipeline kept for old saves.
    ("D23", "graphics_sprite_pipeline", GRAPHICS, 2, (1.0, 0.5, 0.0, 0.0), 1),
    # Graphics.
    ("D24", "graphics_polygon_3d", GRAPHICS, 4, (1.0, 1.0, 0.0, 0.0), 2),
    ("D25", "graphics_shader_effects", GRAPHICS, 6, (1.0, 1.5, 0.0, 0.0), 3),
    ("D26", "graphics_lifelike_lighting", GRAPHICS, 10, (1.5, 1.5, 0.0, 0.0), 5),
    # Story telling.
    ("D27", "story_branching_dialogue", STORY, 2, (1.0, 0.0, 0.5, 0.0), None),
    ("D28", "story_voice_acting", STORY, 4, (1.0, 0.5, 0.0, 0.0), None),
    ("D29", "story_open_worlds", STORY, 6, (1.5, 0.5, 0.0, 0.0), None),
    ("D30", "story_cinematic_scenes", STORY, 6, (1.0, 1.0, 0.0, 0.0), None),
    ("D31", "story_emergent_plots", STORY, 8, (1.5, 0.5, 0.5, 0.0), None),
    ("D32", "story_living_worlds", STORY, 10, (1.5, 1.0, 0.5, 0.0), None),
    ("D33", "story_shared_universe", STORY, None, (1.5, 0.0, 0.5, 0.0), None),
    # Game design.
    ("D34", "design_guided_tutorials", DESIGN, 1, (1.0, 0.0, 0.0, 0.5), None),
    ("D35", "design_skill_trees", DESIGN, 2, (1.0, 0.0, 0.5, 0.0), None),
    ("D36", "design_strategic_layers", DESIGN, 4, (1.0, 0.5, 0.5, 0.0), None),
    ("D37", "design_procedural_levels", DESIGN, 4, (1.0, 1.0, 0.0, 0.0), None),
    ("D38", "design_player_economies", DESIGN, 6, (1.5, 0.5, 0.0, 0.0), None),
    ("D39", "design_online_multiplayer", DESIGN, 6, (1.0, 1.0, 0.0, 0.5), None),
    ("D40", "design_seasonal_content", DESIGN, 10, (1.5, 0.5, 0.0, 0.5), None),
    ("D41", "design_accessibility", DESIGN, 6, (1.0, 0.5, 0.0, 0.0), None),
    ("D42", "design_community_tools", DESIGN, 8, (1.0, 1.0, 0.5, 0.0), None),
    ("D43", "design_modding_support", DESIGN, 8, (1.0, 1.0, 0.5, 0.0), None),
    ("D44", "design_experimental_play", DESIGN, 12, (1.5, 0.5, 1.0, 0.0), None),
    # Market reach.
    ("D45", "market_press_kits", MARKET, 1, (0.5, 0.0, 0.0, 0.5), None),
    ("D46", "market_fan_club", MARKET, 2, (0.5, 0.0, 0.0, 0.5), None),
    ("D47", "market_trailers", MARKET, 2, (1.0, 0.5, 0.0, 0.0), None),
    ("D48", "market_playable_demos", MARKET, 4, (0.5, 0.5, 0.0, 0.5), None),
    ("D49", "market_streamer_outreach", MARKET, 4, (0.5, 0.0, 0.5, 0.5), None),
    ("D50", "market_localisation", MARKET, 6, (0.5, 0.5, 0.0, 0.5), None),
    ("D51", "market_retail_partners", MARKET, 6, (0.5, 0.0, 0.0, 1.0), None),
    ("D52", "market_live_showcases", MARKET, 8, (1.0, 0.5, 0.0, 0.5), None),
    ("D53", "market_worldwide_launch", MARKET, 10, (1.0, 0.5, 0.0, 1.0), None),
    # Sound.
    ("D54", "sound_stereo_mixing", SOUND, 2, (0.5, 0.5, 0.0, 0.0), None),
    ("D55", "sound_orchestral_scores", SOUND, 4, (1.0, 0.0, 0.0, 0.0), None),
    ("D56", "sound_surround", SOUND, 4, (0.5, 1.0, 0.0, 0.0), None),
    ("D57", "sound_adaptive_music", SOUND, 6, (1.0, 0.5, 0.0, 0.0), None),
    ("D58", "sound_foley_studio", SOUND, 6, (1.0, 0.5, 0.0, 0.0), None),
    ("D59", "sound_spatial_audio", SOUND, 8, (0.5, 1.5, 0.0, 0.0), None),
    ("D60", "sound_live_recordings", SOUND, 10, (1.5, 0.5, 0.0, 0.0), None),
    # Hardware lab.
    ("D61", "hardware_prototyping", HARDWARE, 2, (0.0, 1.0, 1.0, 0.0), 1),
    ("D62", "hardware_controllers", HARDWARE, 4, (0.5, 1.0, 0.5, 0.0), 2),
    ("D63", "hardware_chipsets", HARDWARE, 6, (0.0, 1.5, 1.0, 0.0), 3),
    ("D64", "hardware_cooling", HARDWARE, 8, (0.0, 1.5, 0.5, 0.0), 4),
    ("D65", "hardware_displays", HARDWARE, 10, (0.5, 1.5, 0.5, 0.0), 5),
    ("D66", "hardware_console_design", HARDWARE, 12, (0.5, 1.5, 1.0, 0.0), 6),
    # Artificial intelligence.
    ("D67", "ai_pathfinding", AI, 2, (0.5, 1.0, 0.0, 0.0), 1),
    ("D68", "ai_behaviour_trees", AI, 4, (0.5, 1.0, 0.5, 0.0), 2),
    ("D69", "ai_squad_tactics", AI, 6, (1.0, 1.0, 0.0, 0.0), 3),
    ("D70", "ai_learning_opponents", AI, 10, (0.5, 1.5, 0.5, 0.0), 5),
    ("D71", "ai_companions", AI, 12, (1.0, 1.5, 0.5, 0.0), 6),
    # Company know-how, outside the categories.
    ("D72", "office_team_leads", NONE, None, (0.0, 0.0, 0.5, 1.0), None),
    ("D73", "office_marketing_department", NONE, None, (0.5, 0.0, 0.0, 1.0), None),
    ("D74", "office_expo_pavilion", NONE, None, (0.5, 0.0, 0.0, 0.5), None),
    ("D75", "office_online_storefront", NONE, None, (0.0, 0.5, 0.0, 1.0), None),
    ("D76", "office_press_relations", NONE, None, (0.5, 0.0, 0.0, 0.5), None),
    ("D77", "office_publisher_network", NONE, None, (0.5, 0.0, 0.5, 0.5), None),
    ("D78", "office_service_games", NONE, None, (0.5, 0.5, 0.0, 0.5), None),
    ("D79", "office_expansion_packs", NONE, None, (1.0, 0.0, 0.0, 0.5), None),
    ("D80", "office_cloud_saves", NONE, None, (0.0, 1.0, 0.0, 0.5), None),
    ("D81", "office_middleware_catalogue", NONE, None, (0.0, 1.0, 0.5, 0.0), None),
    # Features: granted or announced by the registry, never researched for cash.
    ("F1", "feature_own_engine", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F2", "feature_hardware_lab", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F3", "feature_fan_following", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F4", "feature_engine_mastery_a", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F5", "feature_engine_mastery_b", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F6", "feature_research_bundles", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F7", "feature_sequels", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F8", "feature_engine_licensing", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F9", "feature_large_projects", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F10", "feature_casual_polish", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
    ("F11", "feature_casual_polish_plus", NONE, None, (0.0, 0.0, 0.0, 0.0), None),
]

# Own values of the records without a level: research points, duration (ms of
# game time; 4000 ms is a week), price, and a work amount of 0 for records that
# are company know-how rather than something a game is built with.
OVERRIDES = {
    "D1": (15, 12000, 12000, 0),
    "D2": (25, 16000, 20000, 0),
    "D33": (200, 24000, 240000, None),
    "D72": (20, 12000, 15000, 0),
    "D73": (60, 16000, 60000, 0),
    "D74": (30, 12000, 25000, 0),
    "D75": (40, 16000, 40000, 0),
    "D76": (20, 10000, 18000, 0),
    "D77": (50, 16000, 45000, 0),
    "D78": (90, 20000, 90000, 0),
    "D79": (70, 16000, 70000, 0),
    "D80": (110, 20000, 110000, 0),
    "D81": (140, 24000, 150000, 0),
}
for n in range(1, 12):
    OVERRIDES["F%d" % n] = (0, 4000, 0, 0)

# A level value of its own where a record is worth more (or less) in a game
# than its level says.
LEVEL_VALUES = {"D33": 260000}

# The designated single records and lists of the registry's snapshot.
SNAPSHOT_SLOTS = ["D2", "D72", "D73", "D74", "D78", "D80", "F8", "F9"]
GENRE_UNLOCK = "D36"             # opens the strategy genre
ALWAYS_OFFERED = ["D3", "D4", "D17"]
EXCLUDED = ["D16", "D20", "D23"]
FIRST_RELEASE = ("D34", "D45")
# The options a design may take on (the design pages list them): the game
# design and story features past the first release's, and the platform
# features a game can add (the gamepad support is kept out of play, the
# platform basics and the multi-platform port are not options).
OPTIONAL_ITEMS = ["design_skill_trees", "design_strategic_layers", "design_procedural_levels", "design_player_economies",
                  "design_online_multiplayer", "design_seasonal_content", "design_accessibility", "design_community_tools",
                  "design_modding_support", "design_experimental_play", "story_branching_dialogue", "story_voice_acting",
                  "story_open_worlds", "story_cinematic_scenes", "story_emergent_plots", "story_living_worlds",
                  "platform_online_services", "platform_touch_controls", "platform_streaming"]
FEATURE_ORDER = ["F10", "F11", "F3", "F1", "F2", "F4", "F5", "F6", "F7", "F8", "F9"]

# Lab projects: (id, lab kind text, research points, weeks, price). The last
# is the company's own platform: a year of lab A's work on a first
# generation, whose components the player picks as the project starts.
OWN_PLATFORM_PROJECT = "lab_own_platform"
LAB_PROJECTS = [
    ("lab_a_engine_rewrite", "lab_a", 120, 12, 180000),
    ("lab_a_ai_sandbox", "lab_a", 160, 16, 240000),
    ("lab_a_toolchain_suite", "lab_a", 200, 20, 320000),
    ("lab_a_procedural_worlds", "lab_a", 260, 24, 420000),
    ("lab_b_dev_kit", "lab_b", 150, 14, 260000),
    ("lab_b_controller_prototype", "lab_b", 200, 18, 380000),
    ("lab_b_handheld_prototype", "lab_b", 280, 24, 560000),
    ("lab_b_console_prototype", "lab_b", 360, 30, 900000),
    (OWN_PLATFORM_PROJECT, "lab_a", 480, 48, 1500000),
]


def research_record(row):
    slot, rid, category, level, weights, generation = row
    r = {"Id": rid, "Name": "research_" + rid, "Category": category, "Category2": category, "Category3": ""}
    if level is not None:
        assert level in LEVELS, (slot, level)
        r["Level"] = level
    else:
        points, duration, price, work = OVERRIDES[slot]
        r["ResearchPointsOverride"] = points
        r["DurationOverride"] = duration
        r["PriceOverride"] = price
        if work is not None:
            r["WorkAmountOverride"] = work
        else:
            r["WorkAmountOverride"] = 120
    if slot in LEVEL_VALUES:
        r["LevelValueOverride"] = LEVEL_VALUES[slot]
    if generation is not None:
        r["Generation"] = generation
    r["DisplayKey"] = "research_icon_" + rid
    d, t, s, sp = weights
    r["GroupWeightDesign"], r["GroupWeightTech"], r["GroupWeightResearch"], r["GroupWeightSpeed"] = d, t, s, sp
    return r


def lab_record(row):
    rid, kind, points, weeks, price = row
    return {"Id": rid, "Name": "research_" + rid, "Category": HARDWARE if kind == "lab_b" else ENGINE,
            "Category2": kind, "Category3": "", "Kind": kind, "ResearchPointsOverride": points,
            "DurationOverride": weeks * 4000, "PriceOverride": price, "WorkAmountOverride": 0,
            "DisplayKey": "research_icon_" + rid, **({"Generation": 1} if rid == OWN_PLATFORM_PROJECT else {})}


# ---------------------------------------------------------------------------
# Topics: (id, genre fit action..puzzle, audience fit young/everyone/mature).
TOPICS = [
    ("topic_pirates", (1.0, 1.0, 0.8, 0.7, 0.8, 0.6), (0.9, 1.0, 0.8)),
    ("topic_space_colonies", (0.8, 0.7, 0.8, 1.0, 1.0, 0.6), (0.7, 1.0, 0.9)),
    ("topic_dragons", (0.9, 0.9, 1.0, 0.6, 0.8, 0.6), (0.9, 1.0, 0.8)),
    ("topic_detectives", (0.7, 1.0, 0.8, 0.6, 0.6, 0.9), (0.6, 0.9, 1.0)),
    ("topic_racing", (1.0, 0.6, 0.6, 0.9, 0.6, 0.7), (1.0, 1.0, 0.7)),
    ("topic_farming", (0.6, 0.7, 0.7, 1.0, 0.9, 0.9), (1.0, 1.0, 0.6)),
    ("topic_zombies", (1.0, 0.8, 0.8, 0.7, 0.8, 0.6), (0.6, 0.7, 1.0)),
    ("topic_knights", (0.9, 0.8, 1.0, 0.7, 0.9, 0.6), (0.8, 1.0, 0.9)),
    ("topic_hospital", (0.6, 0.7, 0.6, 1.0, 0.8, 0.8), (0.6, 1.0, 0.9)),
    ("topic_ninjas", (1.0, 0.8, 0.8, 0.6, 0.7, 0.7), (0.9, 1.0, 0.8)),
    ("topic_city_building", (0.6, 0.6, 0.6, 1.0, 1.0, 0.8), (0.7, 1.0, 0.9)),
    ("topic_haunted_houses", (0.8, 1.0, 0.8, 0.6, 0.6, 0.8), (0.6, 0.8, 1.0)),
    ("topic_robots", (1.0, 0.7, 0.8, 0.9, 0.8, 0.8), (1.0, 1.0, 0.7)),
    ("topic_ancient_empires", (0.8, 0.7, 0.8, 0.9, 1.0, 0.6), (0.6, 1.0, 1.0)),
    ("topic_wild_west", (1.0, 0.9, 0.8, 0.7, 0.8, 0.6), (0.7, 1.0, 0.9)),
    ("topic_undersea", (0.7, 1.0, 0.8, 0.9, 0.6, 0.9), (1.0, 1.0, 0.6)),
    ("topic_sports_club", (0.9, 0.6, 0.7, 1.0, 0.9, 0.7), (0.9, 1.0, 0.7)),
    ("topic_cooking", (0.6, 0.7, 0.6, 1.0, 0.7, 1.0), (1.0, 1.0, 0.6)),
    ("topic_spies", (1.0, 0.9, 0.8, 0.6, 0.8, 0.7), (0.6, 0.9, 1.0)),
    ("topic_fairy_tales", (0.7, 1.0, 0.9, 0.6, 0.6, 1.0), (1.0, 0.9, 0.6)),
    ("topic_post_apocalypse", (1.0, 0.8, 1.0, 0.8, 0.8, 0.6), (0.6, 0.7, 1.0)),
    ("topic_music_band", (0.7, 0.7, 0.6, 1.0, 0.6, 1.0), (1.0, 1.0, 0.7)),
    ("topic_martial_arts", (1.0, 0.6, 0.8, 0.6, 0.6, 0.7), (0.9, 1.0, 0.8)),
    ("topic_airline", (0.6, 0.6, 0.6, 1.0, 0.9, 0.8), (0.6, 1.0, 0.9)),
    ("topic_time_travel", (0.8, 1.0, 0.9, 0.7, 0.8, 0.8), (0.8, 1.0, 0.9)),
    ("topic_monster_taming", (0.8, 0.8, 1.0, 0.8, 0.9, 0.7), (1.0, 1.0, 0.6)),
    ("topic_vampires", (0.9, 0.9, 1.0, 0.6, 0.7, 0.6), (0.6, 0.8, 1.0)),
    ("topic_treasure_hunting", (0.9, 1.0, 0.9, 0.6, 0.6, 0.9), (1.0, 1.0, 0.7)),
    ("topic_theme_park", (0.6, 0.6, 0.6, 1.0, 0.9, 0.9), (1.0, 1.0, 0.6)),
    ("topic_alien_invasion", (1.0, 0.8, 0.8, 0.7, 0.9, 0.7), (0.8, 1.0, 0.9)),
    ("topic_mythology", (0.9, 0.9, 1.0, 0.7, 0.9, 0.6), (0.7, 1.0, 1.0)),
    ("topic_school_life", (0.6, 0.9, 0.8, 1.0, 0.6, 0.9), (1.0, 0.9, 0.6)),
    ("topic_medieval_trade", (0.6, 0.7, 0.8, 1.0, 1.0, 0.7), (0.6, 1.0, 1.0)),
    ("topic_cyber_crime", (0.9, 0.9, 0.9, 0.7, 0.8, 0.8), (0.6, 0.8, 1.0)),
    ("topic_survival_island", (0.9, 0.9, 0.9, 1.0, 0.7, 0.6), (0.7, 1.0, 0.9)),
    ("topic_tiny_critters", (0.7, 0.8, 0.7, 0.9, 0.7, 1.0), (1.0, 1.0, 0.6)),
]

# The nine stage items, in the order of the override matrices' columns.
STAGE_ITEMS = [
    # stage 1
    ("research_category_engine", "area_engine", (0.9, 0.7, 0.7, 1.0, 0.9, 0.7)),
    ("research_category_game_design", "area_gameplay", (1.0, 0.8, 0.9, 0.9, 1.0, 1.0)),
    ("area_story", "area_story", (0.6, 1.0, 1.0, 0.6, 0.7, 0.6)),
    # stage 2
    ("experience_graphics", "area_graphics", (1.0, 0.9, 0.8, 0.8, 0.7, 0.9)),
    ("experience_sound", "area_sound", (0.9, 0.9, 0.8, 0.7, 0.7, 0.8)),
    ("research_category_story", "area_dialogue", (0.6, 1.0, 1.0, 0.6, 0.6, 0.6)),
    # stage 3
    ("research_category_ai", "area_ai", (0.9, 0.6, 0.8, 0.9, 1.0, 0.6)),
    ("research_category_platforms", "area_platform_tuning", (0.8, 0.7, 0.7, 0.9, 0.8, 0.9)),
    ("area_world_design", "area_world_design", (0.8, 0.9, 1.0, 1.0, 0.9, 0.7)),
]
EXTRA_ITEMS = [
    ("research_category_market", "area_marketing", (0.8, 0.8, 0.8, 0.8, 0.8, 1.0), 6000, 3),
    ("research_category_hardware", "area_hardware_tuning", (0.9, 0.6, 0.6, 1.0, 0.8, 0.7), 8000, 3),
    ("area_localisation", "area_localisation", (0.7, 1.0, 1.0, 0.8, 0.9, 0.7), 5000, 2),
]
FIXED_ITEMS = [
    ("area_concept", "area_concept", "fixed_a"),
    # The staff's bug-fixing step runs on the item with this id.
    ("stage_bugfix", "area_polish", "fixed_b"),
]

# Per-topic overrides of a stage item's genre weights: topic -> {column: row values}.
# Only what makes the topic distinct is set; 0 keeps the item's own weight.
MATRIX_OVERRIDES = {
    "topic_detectives": {2: (0.9, 1.0, 1.0, 0.8, 0.8, 1.0), 5: (0.8, 1.0, 1.0, 0.7, 0.7, 1.0)},
    "topic_racing": {0: (1.0, 0.8, 0.8, 1.0, 0.9, 0.9), 2: (0.6, 0.6, 0.6, 0.6, 0.6, 0.6)},
    "topic_city_building": {6: (0.8, 0.7, 0.8, 1.0, 1.0, 0.8), 8: (0.8, 0.8, 0.9, 1.0, 1.0, 0.9)},
    "topic_music_band": {4: (1.0, 1.0, 1.0, 1.0, 1.0, 1.0)},
    "topic_haunted_houses": {4: (1.0, 1.0, 0.9, 0.8, 0.8, 1.0), 3: (0.9, 1.0, 0.9, 0.7, 0.7, 0.9)},
    "topic_space_colonies": {8: (0.9, 0.9, 1.0, 1.0, 1.0, 0.8)},
    "topic_fairy_tales": {5: (0.8, 1.0, 1.0, 0.7, 0.7, 1.0)},
    "topic_airline": {7: (0.8, 0.7, 0.7, 1.0, 1.0, 0.9)},
}


def topic_record(row):
    tid, genre_fit, audience = row
    t = {"id": tid, "nameKey": tid, "GenreFit": list(genre_fit), "AudienceWeights": list(audience), "overrideMatrix": None}
    if tid in MATRIX_OVERRIDES:
        rows = [[0.0] * len(STAGE_ITEMS) for _ in GENRES]
        for column, values in MATRIX_OVERRIDES[tid].items():
            for g, v in enumerate(values):
                rows[g][column] = v
        t["overrideMatrix"] = {"rows": [{"values": r} for r in rows]}
    return t


# ---------------------------------------------------------------------------
# Platforms. Sizes are installed bases in units of 5,000,000 at the dates.
# (id, name, maker, list, release, end, start size, end size, price,
#  generation, genre weights, audience weights, stages [(date, size)], icon stages)
OPEN = "0/0/0"
PLATFORMS_TABLE = [
    ("pc", "Home Computer", "Assorted makers", "B", "1/1/1", OPEN, 0.3, 6.0, 0, 1,
     (0.9, 1.0, 1.0, 1.0, 1.0, 0.8), (0.8, 1.0, 1.0),
     [("5/1/1", 0.8), ("10/1/1", 1.6), ("15/1/1", 2.5), ("20/1/1", 3.5), ("25/1/1", 4.5)],
     ["1/1/1", "9/1/1", "18/1/1", "27/1/1"]),
    ("korvane_k8", "K8 Entertainment System", "Korvane", "A", "1/1/1", "7/6/4", 0.5, 0.2, 20000, 1,
     (1.0, 0.9, 0.8, 0.6, 0.6, 0.9), (1.0, 0.9, 0.6), [("3/6/1", 1.2)], []),
    ("halcyon_arc", "Arc", "Halcyon Works", "A", "2/4/1", "9/3/4", 0.4, 0.3, 25000, 1,
     (1.0, 0.8, 0.7, 0.8, 0.7, 0.8), (0.9, 1.0, 0.7), [("5/1/1", 1.0)], []),
    ("handheld_a", "Pocketeer", "Tessaline", "A", "3/9/1", "11/12/4", 0.4, 0.3, 15000, 1,
     (0.8, 0.9, 0.9, 0.7, 0.6, 1.0), (1.0, 1.0, 0.6), [("6/6/1", 1.0)], []),
    ("korvane_k16", "K16 Super System", "Korvane", "A", "5/10/1", "12/6/4", 1.4, 0.4, 40000, 2,
     (1.0, 0.9, 1.0, 0.7, 0.7, 0.8), (1.0, 1.0, 0.7), [("8/6/1", 4.4)], []),
    ("halcyon_arc2", "Arc Duo", "Halcyon Works", "A", "7/3/1", "14/3/4", 1.2, 0.5, 45000, 2,
     (1.0, 0.8, 0.8, 0.9, 0.7, 0.7), (0.7, 1.0, 0.9), [("10/1/1", 4.6)], []),
    ("handheld_b", "Pocketeer Colour", "Tessaline", "A", "9/6/1", "17/6/4", 1.0, 0.6, 30000, 2,
     (0.8, 1.0, 1.0, 0.7, 0.6, 1.0), (1.0, 1.0, 0.6), [("12/6/1", 5.0)], []),
    ("brightmoor_nova", "Nova", "Brightmoor", "A", "10/8/1", "18/2/4", 1.6, 0.6, 60000, 3,
     (1.0, 0.9, 0.9, 0.8, 0.6, 0.7), (0.6, 1.0, 1.0), [("13/6/1", 6.4)], []),
    ("korvane_k32", "K32 Cube", "Korvane", "A", "11/11/1", "19/6/4", 1.8, 0.6, 70000, 3,
     (1.0, 1.0, 0.9, 0.7, 0.6, 0.9), (1.0, 1.0, 0.6), [("15/1/1", 6.0)], []),
    ("mobile_a", "Handset Apps", "Quillfeather", "B", "13/4/1", OPEN, 1.0, 30.0, 0, 1,
     (0.7, 0.7, 0.6, 0.9, 0.8, 1.0), (1.0, 1.0, 0.7),
     [("16/1/1", 6.0), ("20/1/1", 14.0), ("25/1/1", 22.0)], ["13/4/1", "19/1/1", "25/1/1"]),
    ("halcyon_arc3", "Arc Three", "Halcyon Works", "A", "14/2/1", "22/6/4", 2.4, 0.8, 90000, 3,
     (1.0, 0.8, 0.9, 0.9, 0.8, 0.6), (0.6, 1.0, 1.0), [("17/6/1", 10.0)], []),
    ("brightmoor_nova2", "Nova II", "Brightmoor", "A", "16/7/1", "24/3/4", 2.6, 0.8, 110000, 4,
     (1.0, 0.9, 1.0, 0.8, 0.7, 0.7), (0.6, 1.0, 1.0), [("19/6/1", 11.0)], []),
    ("korvane_k64", "K64 Fusion", "Korvane", "A", "17/10/1", "25/6/4", 3.0, 0.8, 120000, 4,
     (1.0, 1.0, 0.9, 0.8, 0.6, 0.9), (1.0, 1.0, 0.7), [("21/1/1", 12.0)], []),
    ("mobile_b", "Slate Tablets", "Quillfeather", "B", "18/9/1", OPEN, 1.2, 18.0, 0, 2,
     (0.7, 0.8, 0.7, 1.0, 0.9, 1.0), (1.0, 1.0, 0.8), [("22/1/1", 7.0), ("26/1/1", 12.0)], []),
    ("ostrand_grid", "Grid Cloud Service", "Ostrand", "A", "20/5/1", "28/6/4", 2.0, 1.0, 140000, 4,
     (0.9, 0.9, 1.0, 1.0, 0.9, 0.8), (0.7, 1.0, 1.0), [("23/6/1", 9.0)], []),
    ("handheld_b2", "Pocketeer Flip", "Tessaline", "A", "21/2/1", "28/12/4", 2.2, 0.8, 80000, 4,
     (0.8, 1.0, 1.0, 0.7, 0.7, 1.0), (1.0, 1.0, 0.7), [("24/1/1", 9.5)], []),
    ("halcyon_arc4", "Arc Four", "Halcyon Works", "A", "22/8/1", "31/6/4", 3.2, 1.0, 150000, 5,
     (1.0, 0.8, 0.9, 0.9, 0.8, 0.6), (0.6, 1.0, 1.0), [("26/1/1", 14.0)], []),
    ("korvane_kx", "KX Hybrid", "Korvane", "A", "24/3/1", "32/6/4", 3.4, 1.0, 160000, 5,
     (1.0, 1.0, 0.9, 0.8, 0.7, 1.0), (1.0, 1.0, 0.8), [("27/6/1", 15.0)], []),
    ("mobile_c", "Wristlet Watches", "Quillfeather", "B", "25/6/1", OPEN, 0.8, 10.0, 0, 3,
     (0.6, 0.6, 0.6, 0.8, 0.7, 1.0), (0.8, 1.0, 0.8), [("28/1/1", 5.0)], []),
    ("brightmoor_orbit", "Orbit", "Brightmoor", "A", "26/10/1", "34/6/4", 3.6, 1.2, 180000, 5,
     (1.0, 0.9, 1.0, 0.8, 0.7, 0.7), (0.6, 1.0, 1.0), [("29/6/1", 15.0)], []),
    ("ostrand_grid2", "Grid Horizon", "Ostrand", "A", "28/1/1", "36/6/4", 3.0, 1.2, 190000, 5,
     (0.9, 1.0, 1.0, 1.0, 1.0, 0.8), (0.7, 1.0, 1.0), [("31/1/1", 12.0)], []),
    ("halcyon_arc5", "Arc Five", "Halcyon Works", "A", "29/5/1", "38/6/4", 4.0, 1.4, 200000, 6,
     (1.0, 0.8, 0.9, 1.0, 0.8, 0.6), (0.6, 1.0, 1.0), [("32/6/1", 16.0)], []),
    ("korvane_kz", "KZ Infinity", "Korvane", "A", "30/6/1", "39/6/4", 4.2, 1.4, 210000, 6,
     (1.0, 1.0, 1.0, 0.8, 0.7, 1.0), (1.0, 1.0, 0.8), [("33/6/1", 17.0)], []),
]


def platform_record(row):
    (pid, name, maker, lst, release, end, start, end_size, price, generation, genre, audience, stages, icons) = row
    return {
        "id": pid, "name": name, "Maker": maker, "StartSize": start, "EndSize": end_size, "Price": price,
        "ReleaseDate": release, "EndDate": end, "GenreWeights": list(genre), "AudienceWeights": list(audience),
        "Generation": generation, "IsCustom": False, "IconName": "",
        "IconStageDates": list(icons) if icons else None,
        "MarketStages": [{"Date": d, "Size": s} for d, s in stages] if stages else None,
    }


# ---------------------------------------------------------------------------
# Trainings: (id, base amount, tech, design, research, speed, cap in display points, recorded). A
# training step gains up to its base amount times a factor in display points, so a course of
# eight steps raises its skill by about a quarter (125 display points) below its cap.
TRAININGS = [
    ("training_vacation", 0, 0.0, 0.0, 0.0, 0.0, 0, False),
    ("training_tech_workshop", 8, 1.0, 0.0, 0.2, 0.0, 250, True),
    ("training_design_workshop", 8, 0.0, 1.0, 0.2, 0.0, 250, True),
    ("training_research_seminar", 10, 0.2, 0.2, 1.0, 0.0, 250, True),
    ("training_speed_coaching", 12, 0.0, 0.0, 0.0, 1.0, 200, True),
    ("training_tech_course", 30, 1.5, 0.0, 0.5, 0.2, 500, True),
    ("training_design_course", 30, 0.0, 1.5, 0.5, 0.2, 500, True),
    ("training_masterclass", 60, 1.0, 1.0, 1.0, 0.5, 700, True),
    # The lab work of the third office and the further courses: taken as staff actions.
    ("training_prototype_lab", 20, 0.8, 0.8, 0.3, 0.0, 600, True),
    ("training_hardware_lab", 20, 1.2, 0.0, 0.6, 0.0, 600, True),
    ("training_sound_lab", 20, 0.0, 1.2, 0.0, 0.4, 600, True),
    ("training_playtest_lab", 20, 0.3, 0.9, 0.0, 0.6, 600, True),
    ("training_research_course", 30, 0.2, 0.2, 1.5, 0.0, 500, True),
    ("training_production_course", 30, 0.0, 0.2, 0.2, 1.5, 500, True),
]


# The staff actions of the office, in the catalogue's 23 slots: (slot, id,
# group, research points, duration in ms, price, training). The groups are
# the catalogue's: Basics (slots 1-4), Specialty (5-8), Lab (10-13),
# Research (14-18), Training (19-23); slot 9 belongs to none. When an action
# may be given, and what it does when it ends, is the catalogue's wiring; a
# training action is the training of the same id (its gains and record), at
# the price and length a booked training has (TRAININGS, DevelopmentSettings).
# The Lab group's four actions are the lab work of the third office, the
# Research group's five the long courses: each ends as the training of its id.
STAFF_BASICS, STAFF_SPECIALTY, STAFF_LAB, STAFF_RESEARCH, STAFF_TRAINING = (
    "staff_group_Basics", "staff_group_Specialty", "staff_group_Lab", "staff_group_Research", "staff_group_Training")
STAFF_ACTIONS = [
    (1, "staff_organise_office", STAFF_BASICS, 0, 8000, 5000, False),
    (2, "staff_talk_it_through", STAFF_BASICS, 0, 4000, 0, False),
    (3, "staff_press_interview", STAFF_BASICS, 0, 8000, 10000, False),
    # The analysis of a released game: GameConfig.AnalysisResearchItem names it,
    # at the numbers of the research record D1 of the same id.
    (4, "game_analysis", STAFF_BASICS, 15, 12000, 12000, False),
    (5, "staff_lead_designer", STAFF_SPECIALTY, 100, 40000, 2000000, False),
    (6, "staff_lead_engineer", STAFF_SPECIALTY, 100, 40000, 2000000, False),
    (7, "staff_research_duty", STAFF_SPECIALTY, 20, 8000, 50000, False),
    (8, "staff_engine_duty", STAFF_SPECIALTY, 30, 8000, 100000, False),
    (9, "staff_brainstorm", STAFF_BASICS, 0, 4000, 0, False),
    (10, "training_prototype_lab", STAFF_LAB, 0, 16000, None, True),
    (11, "training_hardware_lab", STAFF_LAB, 0, 16000, None, True),
    (12, "training_sound_lab", STAFF_LAB, 0, 16000, None, True),
    (13, "training_playtest_lab", STAFF_LAB, 0, 16000, None, True),
    (14, "training_tech_course", STAFF_RESEARCH, 0, 16000, None, True),
    (15, "training_design_course", STAFF_RESEARCH, 0, 16000, None, True),
    (16, "training_research_course", STAFF_RESEARCH, 0, 16000, None, True),
    (17, "training_production_course", STAFF_RESEARCH, 0, 16000, None, True),
    (18, "training_masterclass", STAFF_RESEARCH, 0, 16000, None, True),
    (19, "training_vacation", STAFF_TRAINING, 0, 16000, None, True),
    (20, "training_tech_workshop", STAFF_TRAINING, 0, 16000, None, True),
    (21, "training_design_workshop", STAFF_TRAINING, 0, 16000, None, True),
    (22, "training_research_seminar", STAFF_TRAINING, 0, 16000, None, True),
    (23, "training_speed_coaching", STAFF_TRAINING, 0, 16000, None, True),
]


def staff_action_record(row):
    slot, aid, group, points, duration, price, training = row
    if training:
        base = {t[0]: t[1] for t in TRAININGS}[aid]
        # A booked training's price: its base amount at the price per amount.
        price = base * SETTINGS["DevelopmentSettings"]["TrainingPricePerAmount"]
        assert duration == SETTINGS["DevelopmentSettings"]["TrainingDurationMs"], aid
    r = {"Id": aid, "Name": aid if training else "research_" + aid if aid == "game_analysis" else aid,
         "Category": "general", "Category2": "general", "Category3": "",
         "ResearchPointsOverride": points, "DurationOverride": duration, "PriceOverride": price,
         "WorkAmountOverride": 0, "GroupKey": group, "Description": aid + "_description"}
    if training:
        r["IsTraining"] = True
        r["CarryFlag"] = True
    return r


def staff_actions():
    by_slot = {row[0]: staff_action_record(row) for row in STAFF_ACTIONS}
    # An empty slot is a record without an id: the catalogue leaves it out.
    return [by_slot.get(n, {}) for n in range(1, 24)]


# The offices: level, monthly rent, the price of moving in (the office events;
# the first office is where a company starts), the company record's factor and
# price, the name and description keys and the office views' three texts ("" for
# none). A reduced office cost charges OFFICE_REDUCED_COST_FACTOR of the rent;
# the two facilities of the largest office cost OFFICE_FACILITY_PRICES.
OFFICES = [
    (1, 8000, 0, 0.3, 80000, "office_name_1", "office_description_1", "office_view_small", "office_level_1", ""),
    (2, 32000, 150000, 0.5, 500000, "office_name_2", "office_description_2", "office_view_small", "office_level_2", ""),
    (3, 32000, 150000, 1.3, 1500000, "office_name_3", "office_description_3", "office_view_small", "office_level_3",
     "office_level_3_extra"),
    (4, 64000, 8000000, 2.0, 0, "office_name_4", "", "office_view_large", "office_level_4", ""),
]
OFFICE_REDUCED_COST_FACTOR = 0.8
OFFICE_FACILITY_PRICES = (5000000, 2500000)


# Settings assets' values, by class name (fields not named keep the class's defaults).
SETTINGS = {
    "RulesSettings": {
        "SwitchA": True, "MidYearEventOff": False, "LogRuleErrors": False, "NoGameOver": False, "ShuffleTopics": True,
        "SwitchF": True,
        # Cost of a game by size: a medium game costs twice a small one, a huge one six times.
        "SizeCostFactor1": 1.0, "SizeCostFactor2": 2.0, "SizeCostFactor3": 3.0, "SizeCostFactor4": 6.0,
        "ExtraPlatformFactor": 1.45, "FactorA": 0.7,
        "SizeRateFactor1": 1.0, "SizeRateFactor2": 1.2, "SizeRateFactor3": 1.4, "SizeRateFactor4": 1.8,
        "CountA": 144, "ProgressScale": 9,
        "SwitchG": True, "SwitchH": True, "SwitchI": False, "SwitchJ": False, "SwitchK": False, "SwitchL": False,
        "SwitchM": False, "LateFlopRisk": False,
    },
    # The work and cost of one stage item of a small game. Played by the
    # founder alone a first size-1 game takes about sixteen weeks (4000 ms
    # each) with its concept and polish: 32000 of the smallest office's
    # running costs, so a failed first game leaves enough for one more.
    "DevelopmentSettings": {"RateBase": 12, "RateCFactor": 1.0, "UnitAmount": 2500, "SpecialAreaCostA": 4000,
                            "SpecialAreaCostB": 8000,
                            # Research points a game yields by size and audience, and per research feature.
                            "ResearchBaseSize1": 6.0, "ResearchBaseSize2": 7.0, "ResearchBaseSize3": 8.0,
                            "ResearchBaseSize4": 10.0, "ResearchAudienceYoung": 0.9, "ResearchAudienceEveryone": 1.0,
                            "ResearchAudienceMature": 1.1, "ResearchPerFeature": 0.5,
                            # The quality credits a development earns, and their most.
                            "CreditFittingStage": 1.0, "CreditMisplacedStage": 1.0, "CreditSpecialist": 0.5,
                            "CreditFeature": 0.5, "CreditBoost": 0.25, "CreditMost": 7,
                            # A booked training: its price per base amount and its length.
                            "TrainingPricePerAmount": 2500, "TrainingDurationMs": 16000},
    # The six numbers the development screens read, at the values the game was tuned with.
    "DevelopmentNumbers": {"CountA": 5, "FactorB": 1.5, "AmountC": 1800, "AmountD": 1500, "AmountE": 1000, "AmountF": 1000},
    "BalancingSettings": {"WorkTimeDivisor": 1.0, "PointsMultiplier": 1.0, "ResearchFactor": 1.0,
                          "CustomPlatformLifetime": 260.0, "PlatformWeightDecay": 0.6},
    "GameConfig": {
        "SuppressOverlayRescue": False, "SkipHints": False, "MergeBubbles": True, "ShorterVacations": True,
        "ReducedTickerRate": False, "GameLengthFactor": 1.0, "ExtraKeyDelay": 0.0, "SuppressWelcome": False,
        "AnalysisResearchItem": "game_analysis", "ReportMissingOnUnload": False,
        "TextInputLimits": [24, 32, 40, 24, 60, 16], "ButtonLockSeconds": 0.5, "InterviewSpawnEarliest": 0.02,
        "InterviewSpawnLatest": 0.3, "InterviewDisappearBy": 0.75, "SideNotificationDelay": 0.33,
        "InterviewBlinkAt": 0.5, "SpeechBubbleSeconds": 2.0, "ShakeSeconds": 0.2, "PulseSeconds": 0.2,
        "HideKeyboardInput": True, "HighFrameRate": 60, "NormalFrameRate": 30, "SocialServicesSwitch": False,
    },
}


# ---------------------------------------------------------------------------
# The office's animation assets, in the registry's fixed 306 positions.
POSES = [("work", 10), ("break", 8), ("alt", 10), ("stand", 6)]
PART_TEXTS = {
    False: ["_base", "_body_a", "_body_b"] + ["_cloth_%d" % n for n in range(1, 7)],
    True: ["_side_base", "_side_body_a", "_side_body_b"] + ["_side_cloth_%d" % n for n in range(1, 7)],
}
EFFECTS = ["fx_sparkle", "fx_confetti", "fx_smoke", "fx_coffee_steam", "fx_lightbulb", "fx_sweat", "fx_sleep",
           "fx_heart", "fx_music_note", "fx_star", "fx_exclamation", "fx_question"]
EFFECT_ALTERNATIVES = ["fx_alt_sparkle", "fx_alt_confetti", "fx_alt_smoke", "fx_alt_coffee_steam", "fx_alt_lightbulb",
                       "fx_alt_sweat", "fx_alt_sleep", "fx_alt_heart", "fx_alt_music_note", "fx_alt_star",
                       "fx_alt_exclamation", "fx_alt_question", "fx_alt_rain_cloud", "fx_alt_fireworks", "fx_alt_trophy"]
DECORATIONS = ["deco_potted_plant", "deco_poster_wall", "deco_trophy_shelf", "deco_arcade_cabinet",
               "deco_water_cooler", "deco_server_rack"]


def figure_parts(pose, side):
    number = "_side_n" if side else "_n"
    parts = [pose + t for t in PART_TEXTS[side]]
    for n in range(1, 13):
        parts.append("%s%s%d_head" % (pose, number, n))
        parts.append("%s%s%d_detail" % (pose, number, n))
    return parts


def sprite(asset_id, rate, clips):
    return {"id": asset_id, "label": asset_id,
            "frameRates": {"intro": rate, "loop": rate, "outro": rate, "after": rate},
            "clips": [{"name": name, "frames": list(frames)} for name, frames in clips]}


def figure_sprite(asset_id, rate):
    return sprite(asset_id, rate, [("intro", range(0, 4)), ("loop", range(4, 10)), ("outro", range(10, 13)), ("after", [13])])


def asset_registry():
    entries = [None] * 306
    for level in range(1, 5):
        entries[level - 1] = sprite("office_level_%d" % level, 8, [("loop", range(0, 8))])
    entries[4] = sprite("office_lab_a", 8, [("loop", range(0, 8))])
    entries[5] = sprite("office_lab_b", 8, [("loop", range(0, 8))])
    for i, e in enumerate(EFFECTS + EFFECT_ALTERNATIVES):
        entries[6 + i] = sprite(e, 12, [("intro", range(0, 3)), ("loop", range(3, 6)), ("outro", range(6, 8))])
    entries[66] = sprite("office_foreground", 1, [("loop", [0])])
    entries[100] = sprite("office_foreground_default", 1, [("loop", [0])])
    entries[101] = sprite("office_foreground_level_2", 1, [("loop", [0])])
    free = [i for i, e in enumerate(entries) if e is None]
    figures = []
    for pose, rate in POSES:
        for side in (False, True):
            figures += [figure_sprite(p, rate) for p in figure_parts(pose, side)]
    decorations = [sprite(d, 4, [("loop", range(0, 4))]) for d in DECORATIONS]
    assert len(free) == len(figures) + len(decorations), (len(free), len(figures), len(decorations))
    for position, entry in zip(free, figures + decorations):
        entries[position] = entry
    return {"entries": entries}


# ---------------------------------------------------------------------------
# The dated news of the message catalogue, by entry number 1..51:
# (id, date, second date of the date phrase or None, icon or None).
# The platform news follow the platform table: an announcement names the
# release date as its second date. Two entries carry the ids the research
# rules wait for: T1 ("timeline_t1", the world expo, D74) and T2
# ("timeline_t2", the industry milestone, D77).
TIMELINE = [
    ("news_industry_welcome", "1/1/2", None, "news_icon_industry"),
    ("news_home_computers_boom", "1/3/1", None, "news_icon_industry"),
    ("news_arc_announced", "1/6/1", "2/4/1", "news_icon_industry"),
    ("news_first_trade_fair", "1/9/1", None, None),
    ("news_pocketeer_announced", "2/10/1", "3/9/1", "platform_handheld_a"),
    ("news_arc_launch_record", "2/4/2", None, "news_icon_record"),
    ("news_arc_released", "2/4/1", None, "platform_halcyon_arc"),
    ("news_press_awards", "2/11/1", None, None),
    ("news_k16_announced", "4/12/1", "5/10/1", "platform_korvane_k16"),
    ("news_pocketeer_released", "3/9/1", None, "platform_handheld_a"),
    ("timeline_t2", "4/1/1", None, "news_icon_milestone"),
    ("news_arc_duo_announced", "6/5/1", "7/3/1", "platform_halcyon_arc2"),
    ("news_pocketeer_colour_announced", "8/8/1", "9/6/1", "platform_handheld_b"),
    ("news_nova_announced", "9/10/1", "10/8/1", "platform_brightmoor_nova"),
    ("news_k16_released", "5/10/1", None, "platform_korvane_k16"),
    ("news_k8_discontinued", "7/6/1", None, "platform_korvane_k8"),
    ("news_k8_farewell", "7/6/1", None, "platform_korvane_k8"),
    ("news_trade_fair_moves", "6/1/1", "7/1/1", "news_icon_trade_fair"),
    ("news_k32_announced", "11/1/1", "11/11/1", "platform_korvane_k32"),
    ("news_handset_apps_announced", "12/6/1", "13/4/1", "platform_alt_mobile_a"),
    ("news_arc_duo_released", "7/3/1", None, "platform_halcyon_arc2"),
    ("news_handset_store_opens", "13/4/1", None, "platform_alt_mobile_a"),
    ("news_arc_three_announced", "13/3/1", "14/2/1", "platform_halcyon_arc3"),
    ("news_arc_three_preorders", "13/11/1", "14/2/1", "platform_halcyon_arc3"),
    ("news_arc_three_released", "14/2/1", None, "platform_halcyon_arc3"),
    ("news_handset_games_chart", "14/8/1", None, "platform_alt_mobile_a"),
    ("news_nova2_announced", "15/8/1", "16/7/1", "platform_brightmoor_nova2"),
    ("news_studio_mergers", "15/1/1", None, None),
    ("news_k64_announced", "16/11/1", "17/10/1", "platform_korvane_k64"),
    ("news_slate_announced", "17/9/1", "18/9/1", "platform_alt_mobile_b"),
    ("news_online_play_everywhere", "18/1/1", None, None),
    ("news_k64_released", "17/10/1", None, "platform_korvane_k64"),
    ("news_slate_released", "18/9/1", None, "platform_alt_mobile_b"),
    ("news_grid_announced", "19/5/1", "20/5/1", "platform_ostrand_grid"),
    ("news_grid_beta", "19/12/1", "20/5/1", "platform_ostrand_grid"),
    ("news_flip_announced", "20/3/1", "21/2/1", "platform_handheld_b2"),
    ("news_grid_released", "20/5/1", None, "platform_ostrand_grid"),
    ("timeline_t1", "21/8/1", "23/8/1", "news_icon_world_expo"),
    ("news_arc_four_released", "22/8/1", None, "news_icon_world_expo"),
    ("news_kx_announced", "23/3/1", "24/3/1", "platform_korvane_kx"),
    ("news_wristlet_announced", "24/6/1", "25/6/1", "platform_alt_mobile_c"),
    ("news_orbit_announced", "25/10/1", "26/10/1", "platform_brightmoor_orbit"),
    ("news_grid_horizon_announced", "27/1/1", "28/1/1", "platform_ostrand_grid2"),
    ("news_orbit_dev_kits", "26/4/1", None, "platform_brightmoor_orbit"),
    ("news_arc_five_announced", "28/5/1", "29/5/1", "platform_halcyon_arc5"),
    ("news_arc_five_preview", "28/12/1", None, "platform_halcyon_arc5"),
    ("news_industry_retrospective", "29/1/1", None, "news_icon_retrospective"),
    ("news_kz_rumours", "29/8/1", None, "news_icon_rumours"),
    ("news_kz_announced", "29/10/1", "30/6/1", "platform_korvane_kz"),
    ("news_next_generation", "30/6/1", "31/1/1", "news_icon_next_generation"),
    ("news_founder_anniversary", "20/1/1", None, "news_icon_anniversary"),
]


def timeline():
    assert len(TIMELINE) == 51 and len({t[0] for t in TIMELINE}) == 51
    return {"entries": [{"number": n + 1, "id": i, "date": d, "secondDate": s, "icon": icon, "textKey": i}
                        for n, (i, d, s, icon) in enumerate(TIMELINE)]}


TABLES = {
    # An own platform's genre weights from the company's released games: the
    # genre it made most often weighs 1.0, the next 0.9 and so on; a genre
    # the position table does not reach keeps the default.
    "OwnPlatformLaunch": {"genrePositionTable": [1.0, 0.9, 0.8, 0.7, 0.7, 0.6],
                          "defaultGenreTable": [0.8, 0.8, 0.8, 0.8, 0.8, 0.8]},
    # Monthly salary a candidate of level class floor(level x 5) expects: the
    # same scale as the offered salaries (10000 a star), so that a class-1
    # junior costs more than the smallest office and a team has to earn it.
    "SalaryCalculator": {"Salaries": [5000.0, 10000.0, 20000.0, 30000.0, 40000.0, 50000.0, 60000.0, 70000.0,
                                      80000.0, 90000.0]},
}


def write(path, value):
    full = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8", newline="\n") as f:
        json.dump(value, f, indent=2, ensure_ascii=False)
        f.write("\n")


def main():
    by_slot = {row[0]: row for row in RESEARCH}
    rec = lambda slot: research_record(by_slot[slot])
    # Every record that takes part in play: D1..D81 (D23 stays outside the
    # groups but is kept for saves) and the features.
    registry = {"researchItems": [research_record(r) for r in RESEARCH], "topics": [topic_record(t) for t in TOPICS]}
    for slot in SNAPSHOT_SLOTS:
        registry[slot] = rec(slot)
    registry["GenreUnlockItem"] = rec(GENRE_UNLOCK)
    # The run that teaches the company one topic; outside the research lists.
    registry["TopicResearchItem"] = {"Id": "topic_research", "Name": "research_topic_research", "Category": "general",
                                     "Category2": "general", "Category3": "", "ResearchPointsOverride": 20,
                                     "DurationOverride": 12000, "PriceOverride": 30000, "WorkAmountOverride": 0,
                                     "DisplayKey": "research_icon_topic_research", "GroupWeightDesign": 0.5,
                                     "GroupWeightTech": 0.0, "GroupWeightResearch": 1.0, "GroupWeightSpeed": 0.0}
    registry["AlwaysOfferedItems"] = [rec(s) for s in ALWAYS_OFFERED]
    registry["ExcludedItems"] = [rec(s) for s in EXCLUDED]
    registry["LabProjectTemplates"] = [lab_record(l) for l in LAB_PROJECTS]
    registry["FirstReleaseItemA"] = rec(FIRST_RELEASE[0])
    registry["FirstReleaseItemB"] = rec(FIRST_RELEASE[1])
    registry["FeatureItems"] = [rec(s) for s in FEATURE_ORDER]
    # The research registry's slots, by slot name.
    registry["designatedIds"] = {row[0]: row[1] for row in RESEARCH}
    known = {row[1] for row in RESEARCH}
    missing = [i for i in OPTIONAL_ITEMS if i not in known]
    if missing:
        sys.exit("optional items that are no research record: " + ", ".join(missing))
    registry["optionalIds"] = OPTIONAL_ITEMS
    registry["StaffActions"] = staff_actions()
    write("DataRegistry.json", registry)

    platforms = {"PlatformsA": [], "PlatformsB": []}
    for row in PLATFORMS_TABLE:
        platforms["Platforms" + row[3]].append(platform_record(row))
    write("InjectedData.json", platforms)

    genres = {"genre%d" % i: {"id": g, "nameKey": "genre_" + g} for i, g in enumerate(GENRES)}
    write("tables/GameGenres.json", genres)

    def item(key, name, weights, kind="area", base=5.0, cost=0.0, a=0.5):
        return {"id": key, "name": name, "nameKey": name, "experience": 0, "genreWeights": list(weights), "kind": kind,
                "baseValue": base, "cost": cost, "WeightA": a, "WeightB": round(1.0 - a, 2)}

    # Stage items lean to the first or second point kind as their area does.
    lean = {"research_category_engine": 0.8, "research_category_game_design": 0.3, "area_story": 0.2,
            "experience_graphics": 0.6, "experience_sound": 0.5, "research_category_story": 0.2,
            "research_category_ai": 0.7, "research_category_platforms": 0.8, "area_world_design": 0.4}
    stages = [item(k, n, w, a=lean[k]) for k, n, w in STAGE_ITEMS]
    config = {
        "stage1Items": stages[0:3], "stage2Items": stages[3:6], "stage3Items": stages[6:9],
        "extraItems": [item(k, n, w, base=b, cost=c) for k, n, w, c, b in EXTRA_ITEMS],
        "singleItemA": item(FIXED_ITEMS[0][0], FIXED_ITEMS[0][1], (1.0,) * 6, kind=FIXED_ITEMS[0][2], a=0.5),
        "singleItemB": item(FIXED_ITEMS[1][0], FIXED_ITEMS[1][1], (1.0,) * 6, kind=FIXED_ITEMS[1][2], a=0.5),
    }
    write("SecondaryData.json", config)

    write("settings/TrainingCatalog.json", {"definitions": [
        {"id": t[0], "baseAmount": t[1], "techFactor": t[2], "designFactor": t[3], "researchFactor": t[4],
         "speedFactor": t[5], "skillCap": t[6], "labelKey": t[0], "recorded": t[7]} for t in TRAININGS]})
    for name, values in SETTINGS.items():
        write("settings/%s.json" % name, values)
    write("settings/OfficeTable.json", {
        "levels": [{"level": o[0], "monthlyCost": o[1], "movePrice": o[2], "factor": o[3], "price": o[4], "nameKey": o[5],
                    "descriptionKey": o[6], "textA": o[7], "textB": o[8], "textC": o[9]} for o in OFFICES],
        "reducedCostFactor": OFFICE_REDUCED_COST_FACTOR,
        "firstFacilityPrice": OFFICE_FACILITY_PRICES[0], "secondFacilityPrice": OFFICE_FACILITY_PRICES[1]})
    # Tables of objects the first scene does not hold yet: the builder reads
    # settings/ for its own objects only.
    for name, values in TABLES.items():
        write("tables/%s.json" % name, values)
    write("settings/AssetRegistry.json", asset_registry())
    write("tables/MessageCatalog.json", timeline())
    write_key_list()
    return 0


KEYS_BEGIN = "<!-- text keys: written by tools/ContentAuthoring/make_game_content.py -->"
KEYS_END = "<!-- end of text keys -->"


def write_key_list():
    """Replaces the key list in data/game/README.md with the keys the content uses."""
    groups = [
        ("Research record names (`Name`)", ["research_" + r[1] for r in RESEARCH] + ["research_" + l[0] for l in LAB_PROJECTS]),
        ("Topic names (`nameKey`)", [t[0] for t in TOPICS]),
        ("Genre names (`nameKey`)", ["genre_" + g for g in GENRES]),
        ("Development areas (`nameKey`, also the cash-log label `name`)",
         [n for _, n, _ in STAGE_ITEMS] + [n for _, n, _, _, _ in EXTRA_ITEMS] + [n for _, n, _ in FIXED_ITEMS]),
        ("Trainings (`labelKey`)", [t[0] for t in TRAININGS]),
        ("Staff actions (`Name` of those that are no training, and every `Description`)",
         [r["Name"] for r in staff_actions() if r and not r.get("IsTraining") and r["Name"] != "research_game_analysis"] +
         [r["Description"] for r in staff_actions() if r]),
        ("Dated news texts (`textKey` of each timeline entry)", [t[0] for t in TIMELINE]),
    ]
    lines = [KEYS_BEGIN, ""]
    for title, keys in groups:
        lines.append("%s:" % title)
        lines.append("")
        lines.append("    " + "\n    ".join(keys))
        lines.append("")
    lines.append(KEYS_END)
    path = os.path.join(OUT, "README.md")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start, end = text.index(KEYS_BEGIN), text.index(KEYS_END) + len(KEYS_END)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text[:start] + "\n".join(lines) + text[end:])


if __name__ == "__main__":
    sys.exit(main())
