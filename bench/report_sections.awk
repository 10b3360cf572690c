# Counts the entries of each section of a linkdiff report, in the form of
# the report.* lines of `gen_netlists check`.
/^Missing networks:$/ {s="missing"; next}
/^Extra networks:$/ {s="extra"; next}
/^Missing connections \(opens\):$/ {s="opens"; next}
/^Extra connections \(shorts\):$/ {s="shorts"; next}
s != "" && /^  / {n[s]++}
END {printf "report.missing: %d\nreport.extra: %d\nreport.opens: %d\nreport.shorts: %d\n", n["missing"], n["extra"], n["opens"], n["shorts"]}
