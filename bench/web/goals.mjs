// The page's speed goals on the phone profile (4× slower CPU, 150 ms round
// trips, 1.6 Mbit/s), in milliseconds unless named otherwise; where a goal
// has an aim beyond it, the aim is printed beside the figure.
export const goals = {
    firstVisit: { goal: 1300, aim: 1000 },
    // A return visit: "Generuj" working, and a kept sheet painted on a reload.
    returnVisit: { goal: 500 },
    keptSheet: { goal: 300 },
    // A tap on "Generuj" or "Podívat" to its painted result: the median of
    // all taps, and the worst round's median.
    tap: { goal: 16 },
    tapWorstRound: { goal: 33 },
    pageHeight: { goal: 4, unit: "phone screens" },
    linkOffline: { goal: 500, aim: 300 },
    lifeTap: { goal: 16 },
    partyPrint: { goal: 2000 },
    longestTask: { goal: 50 },
    hostileRefusal: { goal: 1000 },
    // The page served by `tolem stul`, on the phone profile's network.
    tableLoad: { goal: 1000 },
    tableSend: { goal: 100 },
};

export function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Prints one figure, its median (or the highest value: worst) and every
// value, against its goal (and aim).
export function figure(name, values, { goal, aim, unit = "ms" }, worst = false) {
    const shown = worst ? Math.max(...values) : median(values);
    const digits = unit === "ms" ? 0 : 2;
    const aimed = aim === undefined ? "" : `, aim ${aim} ${unit}: ${shown <= aim ? "met" : "not yet"}`;
    console.log(
        `${name}: ${worst ? "worst" : "median"} ${shown.toFixed(digits)} ${unit} (${values.map((v) => v.toFixed(digits)).join(", ")}) ` +
            `(goal ${goal} ${unit}: ${shown <= goal ? "met" : "MISSED"}${aimed})`,
    );
}
