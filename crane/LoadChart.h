#pragma once
// The crane's rated loads, worked out from the carrier itself: its mass, its centre of mass
// and the rectangle of what it stands on (the tyres, or the outrigger pads once they carry
// it). A load tips the carrier over the edge it lies beyond when load x (its distance past
// the edge) beats carrier x (the centre's distance inside it); the rated load is a share of
// that tipping load: 85 % on outriggers, 75 % on tyres, and never above the class's top.

struct LoadChart {
    float mass = 0;                               // carrier, kg
    float comX = 0, comZ = 0;                     // its centre of mass, carrier frame, m
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0; // the supports' rectangle, carrier frame, m
    bool onOutriggers = false;
    float topLoad = 50000; // kg, the class's rated maximum

    // The load, kg, that tips the carrier with the hook at (x, z) in the carrier frame.
    float tippingLoad(float x, float z) const;
    // The rated load there, kg.
    float ratedLoad(float x, float z) const;
};
