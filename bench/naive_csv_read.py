#!/usr/bin/env python3
"""A naive reading of a statement CSV file: the yardstick of csv_bench. Python's csv module,
every date parsed, every amount a Decimal, the transactions kept in a list, the balance checked.

    python3 bench/naive_csv_read.py bank FILE    # a bank export, newest first, with a Balance column
    python3 bench/naive_csv_read.py venmo FILE   # a Venmo statement

Prints the seconds the reading took (the interpreter's start left out), the transactions kept
and how many of them the balance check found wrong.
"""
import csv
import sys
import time
from datetime import datetime
from decimal import Decimal


def amount(text):
    text = text.replace("$", "").replace(",", "").replace(" ", "")
    if text.startswith("(") and text.endswith(")"):
        text = "-" + text[1:-1]
    return Decimal(text) if text else None


def read_bank(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = csv.reader(f)
        heading = [cell.strip().lower() for cell in next(rows)]
        column = {name: heading.index(name) for name in
                  ("transaction id", "posting date", "amount", "description", "balance")}
        kept = []
        for row in rows:
            kept.append((
                row[column["transaction id"]],
                datetime.strptime(row[column["posting date"]].strip(), "%m/%d/%Y").date(),
                amount(row[column["amount"]]),
                amount(row[column["balance"]]),
                row[column["description"]].strip(),
            ))
    kept.reverse()  # the file runs newest first
    wrong = sum(1 for before, now in zip(kept, kept[1:]) if before[3] + now[2] != now[3])
    return kept, wrong


def read_venmo(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = csv.reader(f)
        for row in rows:
            if "Datetime" in row and "Amount (total)" in row:
                heading = row
                break
        column = {name: heading.index(name) for name in
                  ("ID", "Datetime", "Type", "From", "To", "Amount (total)", "Beginning Balance", "Ending Balance")}
        kept = []
        beginning = ending = None
        for row in rows:
            if not row[column["ID"]].strip():
                beginning = beginning if beginning is not None else amount(row[column["Beginning Balance"]])
                ending = amount(row[column["Ending Balance"]]) or ending
                continue
            kept.append((
                row[column["ID"]],
                datetime.strptime(row[column["Datetime"]].strip(), "%Y-%m-%dT%H:%M:%S"),
                row[column["Type"]].strip(),
                row[column["From"]].strip(),
                row[column["To"]].strip(),
                amount(row[column["Amount (total)"]]),
            ))
    kept.sort(key=lambda t: t[1])
    running = beginning
    for t in kept:
        running += t[5]
    return kept, int(running != ending)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    start = time.perf_counter()
    kept, wrong = (read_bank if kind == "bank" else read_venmo)(path)
    seconds = time.perf_counter() - start
    print(f"{seconds:.6f} {len(kept)} {wrong}")


if __name__ == "__main__":
    main()
