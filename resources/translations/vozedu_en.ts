<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="sv_SE">
<context>
    <name>BenchTable</name>
    <message>
        <source>Längre från cirkeln än avvikargränsen</source>
        <translation>Further from the circle than the outlier distance</translation>
    </message>
    <message>
        <source>Punkt</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>Avvikelse</source>
        <translation>Residual</translation>
    </message>
    <message>
        <source>med</source>
        <translation>used</translation>
    </message>
    <message>
        <source>Radnumret i indata</source>
        <translation>The line number in the input</translation>
    </message>
    <message>
        <source>Med i anpassningen</source>
        <translation>Used in the fit</translation>
    </message>
    <message>
        <source>Avståndet till centrum minus radien; sorteras efter storlek</source>
        <translation>Distance from the centre minus the radius; sorted by size</translation>
    </message>
    <message>
        <source>Avvikelse, filtrerad</source>
        <translation>Residual, filtered</translation>
    </message>
    <message>
        <source>Den filtrerade profilens avstånd till centrum minus radien, för de punkter metoden anpassade; för punkter utanför anpassningen de uppmätta. Sorteras efter storlek</source>
        <translation>Distance of the filtered profile from the centre minus the radius, for the points the method fitted; for points left out, as measured. Sorted by size</translation>
    </message>
</context>
<context>
    <name>FigureBench</name>
    <message>
        <source>Vozedu – figur</source>
        <translation>Vozedu – figure</translation>
    </message>
    <message>
        <source>&amp;Metod</source>
        <translation>&amp;Method</translation>
    </message>
    <message>
        <source>Minsta kvadrat</source>
        <translation>Least squares</translation>
    </message>
    <message>
        <source>Hyper</source>
        <translation>Hyper</translation>
    </message>
    <message>
        <source>Kåsa</source>
        <translation>Kåsa</translation>
    </message>
    <message>
        <source>Minsta omskrivna</source>
        <translation>Minimum circumscribed</translation>
    </message>
    <message>
        <source>Största inskrivna</source>
        <translation>Maximum inscribed</translation>
    </message>
    <message>
        <source>Minsta zon</source>
        <translation>Minimum zone</translation>
    </message>
    <message>
        <source>&amp;Designradie</source>
        <translation>&amp;Design radius</translation>
    </message>
    <message>
        <source>anpassad</source>
        <translation>fitted</translation>
    </message>
    <message>
        <source>Tom: radien anpassas. Ett tal: bara centrum anpassas till en cirkel med den radien.</source>
        <translation>Empty: the radius is fitted. A number: only the centre of a circle of that radius is fitted.</translation>
    </message>
    <message>
        <source>&amp;Avvikare bortom</source>
        <translation>&amp;Outliers beyond</translation>
    </message>
    <message>
        <source>Ta med alla</source>
        <translation>Use all</translation>
    </message>
    <message>
        <source>Hela figuren</source>
        <translation>Whole figure</translation>
    </message>
    <message>
        <source>Kopiera CAD-rad</source>
        <translation>Copy CAD line</translation>
    </message>
    <message>
        <source>Kopiera resultat</source>
        <translation>Copy result</translation>
    </message>
    <message>
        <source>Spara…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>ingen gräns, eller auto</source>
        <translation>no limit, or auto</translation>
    </message>
    <message>
        <source>Tom: alla punkter används. Ett avstånd: punkter längre från cirkeln lämnas utanför. auto: avståndet ur avvikelsernas spridning.</source>
        <translation>Empty: every point is used. A distance: points further from the circle are left out. auto: the distance from the spread of the residuals.</translation>
    </message>
    <message>
        <source>&amp;Filter, UPR</source>
        <translation>&amp;Filter, UPR</translation>
    </message>
    <message>
        <source>Tom: ofiltrerad. Ett tal: profilen runt minstakvadratcirkeln filtreras med Gaussfiltret med den gränsen i vågor per varv (UPR) innan metoden anpassar den. De vanliga gränserna är 15, 50, 150, 500 och 1500.</source>
        <translation>Empty: unfiltered. A number: the profile about the least-squares circle is filtered by the Gaussian filter with that cut-off in undulations per revolution (UPR) before the method fits it. The usual cut-offs are 15, 50, 150, 500 and 1500.</translation>
    </message>
    <message>
        <source>&amp;Polär</source>
        <translation>&amp;Polar</translation>
    </message>
    <message>
        <source>Rundhetsdiagrammet: profilens avvikelser från metodens cirkel förstorade runt centrum, med zonens cirklar och ringar av avvikelse.</source>
        <translation>The roundness plot: the profile's deviations from the method's circle magnified about the centre, with the zone's circles and rings of deviation.</translation>
    </message>
</context>
<context>
    <name>FigureWindow</name>
    <message>
        <source>Radien måste vara ett positivt ändligt tal</source>
        <translation>The radius must be a positive finite number</translation>
    </message>
    <message>
        <source>Avvikargränsen måste vara ett positivt ändligt tal</source>
        <translation>The outlier distance must be a positive finite number</translation>
    </message>
    <message>
        <source>Okänd metod</source>
        <translation>Unknown method</translation>
    </message>
    <message>
        <source>Färre än tre skilda punkter</source>
        <translation>Fewer than three distinct points</translation>
    </message>
    <message>
        <source>En koordinat är inte ett ändligt tal</source>
        <translation>A coordinate is not a finite number</translation>
    </message>
    <message>
        <source>Alla punkter ligger på en linje</source>
        <translation>All points lie on one line</translation>
    </message>
    <message>
        <source>Färre än tre skilda punkter ligger inom avvikargränsen</source>
        <translation>Fewer than three distinct points lie within the outlier distance</translation>
    </message>
    <message>
        <source>Punkterna inom avvikargränsen ligger på en linje</source>
        <translation>The points within the outlier distance lie on one line</translation>
    </message>
    <message>
        <source>En designradie går bara med Minsta kvadrat</source>
        <translation>A design radius goes with Least squares only</translation>
    </message>
    <message>
        <source>Största inskrivna cirkeln kunde inte bestämmas exakt för dessa punkter</source>
        <translation>The maximum inscribed circle could not be found exactly for these points</translation>
    </message>
    <message>
        <source>Minsta zonen kunde inte bestämmas exakt för dessa punkter</source>
        <translation>The minimum zone could not be found exactly for these points</translation>
    </message>
    <message>
        <source>Bästa anpassningen är en rät linje: punkterna visar ingen krökning</source>
        <translation>The best fit is a straight line: the points show no curvature</translation>
    </message>
    <message>
        <source>Den geometriska anpassningen konvergerade inte</source>
        <translation>The geometric fit did not converge</translation>
    </message>
    <message>
        <source>Punkterna ligger för långt isär för att anpassas med dubbel precision</source>
        <translation>The points lie too far apart to be fitted in double precision</translation>
    </message>
    <message>
        <source>Radien är för stor för att dessa punkter ska kunna anpassas med dubbel precision</source>
        <translation>The radius is too large for these points to be fitted in double precision</translation>
    </message>
    <message>
        <source>Färre än två skilda punkter</source>
        <translation>Fewer than two distinct points</translation>
    </message>
    <message>
        <source>Okänt fel</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>punkter</source>
        <translation>points</translation>
    </message>
    <message>
        <source>utanför anpassningen</source>
        <translation>left out</translation>
    </message>
    <message>
        <source>överhoppade rader</source>
        <translation>lines skipped</translation>
    </message>
    <message>
        <source>r inre</source>
        <translation>inner r</translation>
    </message>
    <message>
        <source>r yttre</source>
        <translation>outer r</translation>
    </message>
    <message>
        <source>zonbredd</source>
        <translation>zone width</translation>
    </message>
    <message>
        <source>rundhet</source>
        <translation>roundness</translation>
    </message>
    <message>
        <source>max avvikelse</source>
        <translation>largest deviation</translation>
    </message>
    <message>
        <source>Anpassar…</source>
        <translation>Fitting…</translation>
    </message>
    <message>
        <source>Ingen cirkel</source>
        <translation>No circle</translation>
    </message>
    <message>
        <source>Kordametoden (Beräkna)</source>
        <translation>Chord method (Beräkna)</translation>
    </message>
    <message>
        <source>Kordametoden (Beräkna) läser koordinaterna med 7 siffror; använd anpassningen.</source>
        <translation>The chord method (Beräkna) reads the coordinates to 7 digits; use the fit.</translation>
    </message>
    <message>
        <source>Spara figur</source>
        <translation>Save figure</translation>
    </message>
    <message>
        <source>SVG-bild (*.svg);;PNG-bild (*.png);;DXF-ritning (*.dxf);;Punkttabell, CSV (*.csv)</source>
        <translation>SVG image (*.svg);;PNG image (*.png);;DXF drawing (*.dxf);;Points table, CSV (*.csv)</translation>
    </message>
    <message>
        <source>Punkter: </source>
        <translation>Points: </translation>
    </message>
    <message>
        <source>Utanför anpassningen: </source>
        <translation>Left out of the fit: </translation>
    </message>
    <message>
        <source>Avvikelse ×</source>
        <translation>Residual ×</translation>
    </message>
    <message>
        <source>Centrum</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>Minsta kvadrat</source>
        <translation>Least squares</translation>
    </message>
    <message>
        <source>Kåsa, algebraisk</source>
        <translation>Kåsa, algebraic</translation>
    </message>
    <message>
        <source>Hyper, algebraisk</source>
        <translation>Hyper, algebraic</translation>
    </message>
    <message>
        <source>Minsta omskrivna</source>
        <translation>Minimum circumscribed</translation>
    </message>
    <message>
        <source>Största inskrivna</source>
        <translation>Maximum inscribed</translation>
    </message>
    <message>
        <source>Minsta zon</source>
        <translation>Minimum zone</translation>
    </message>
    <message>
        <source>Filtrets gräns måste vara ett positivt ändligt tal</source>
        <translation>The filter&apos;s limit must be a positive finite number</translation>
    </message>
    <message>
        <source>Punkterna går inte runt sitt centrum (en lucka större än en åttondels varv): ingen sluten profil</source>
        <translation>The points do not go round their centre (a gap of more than an eighth of a turn): no closed profile</translation>
    </message>
    <message>
        <source>avvikargräns</source>
        <translation>outlier distance</translation>
    </message>
    <message>
        <source>ofiltrerad</source>
        <translation>unfiltered</translation>
    </message>
    <message>
        <source>avvikelse</source>
        <translation>residual</translation>
    </message>
    <message>
        <source>Ofiltrerad</source>
        <translation>Unfiltered</translation>
    </message>
    <message>
        <source>Förstoring ×</source>
        <translation>Magnification ×</translation>
    </message>
    <message>
        <source>Ringar: </source>
        <translation>Rings: </translation>
    </message>
    <message>
        <source>Profil: %1 punkter</source>
        <translation>Profile: %1 points</translation>
    </message>
    <message>
        <source>Gauss %1 UPR</source>
        <translation>Gaussian %1 UPR</translation>
    </message>
    <message>
        <source>filter</source>
        <translation>filter</translation>
    </message>
    <message>
        <source>, profilen först omsamplad till lika vinkelsteg</source>
        <translation>, the profile first resampled to equal angles</translation>
    </message>
    <message>
        <source>planhet</source>
        <translation>flatness</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Save All</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Yes to &amp;All</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;o to All</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Restore Defaults</translation>
    </message>
</context>
<context>
    <name>TFcirc</name>
    <message>
        <source>Visa figur</source>
        <translation>Show figure</translation>
    </message>
</context>
</TS>
