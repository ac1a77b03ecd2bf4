// The armourer by the north gate: he mends arms and armour and sells nothing, and says so.
#fragment Sorvenmar, Armourer, armourer {
    #key "*armour*", "*armor*", "*shield*", "*sword*", "*weapon*", "*mend*" {
        "Say repair and show me the piece: two coins a point of wear, and it is whole again."
    }
    #key "*trade*", "*buy*", "*sell*", "*shop*", "*purchase*", "*merchant*", "*business*", "*commerce*", "@open" {
        "I sell nothing. The smith by the square sells blades; I mend them."
    }
}
