// The filter popover's body: six criteria on one side, the chosen one's controls on the other,
// and a button that puts every criterion back to its default.

import { CalendarIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { satsUnit, txText, useLocale } from "../../i18n";
import { Button } from "../../ui/button";
import { Calendar } from "../../ui/calendar";
import { cn } from "../../ui/cn";
import { Input } from "../../ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "../../ui/popover";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../ui/select";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../../ui/tabs";
import {
  AMOUNT_TYPES,
  CRITERIA,
  DEFAULT_FILTER,
  STATUS_FILTERS,
  TYPE_FILTERS,
  criterionActive,
  type ActivityFilter,
  type AmountType,
  type CriterionId,
} from "./activity-filter";
import { activityExtraText, filterText, type ActivityFilterKey } from "./activity-texts";
import { amountInputText, parseAmountInput, type AmountUnit } from "./amount-input";
import { DATE_PRESETS, type DatePreset } from "./date-range";
import { pickerLocale } from "./date-locales";
import { PRESET_KEYS, pickedDayText, statusLabel, typeLabel } from "./filter-labels";

type SetFilter = (change: (previous: ActivityFilter) => ActivityFilter) => void;

const CRITERION_TEXT: Readonly<Record<CriterionId, ActivityFilterKey>> = {
  date: "dateRange",
  amount: "amount",
  type: "type",
  status: "status",
  wallet: "walletAddress",
  transaction: "transactionId",
};

const AMOUNT_KEYS = { any: "txAnyAmount", exact: "txExactly", min: "txAtLeast", max: "txAtMost", range: "txBetween" } as const;

export function FilterPanel({ filter, setFilter }: { filter: ActivityFilter; setFilter: SetFilter }) {
  const { locale } = useLocale();
  const [criterion, setCriterion] = useState<CriterionId>("date");
  return (
    <div className="flex flex-col">
      <Tabs orientation="vertical" value={criterion} onValueChange={(value) => setCriterion(value as CriterionId)} className="gap-0">
        <TabsList aria-label={activityExtraText(locale, "filterCriteria")} className="w-44 shrink-0 rounded-none rounded-ss-md p-2">
          {CRITERIA.map((id) => (
            <TabsTrigger key={id} value={id} className="justify-between">
              <span>{filterText(locale, CRITERION_TEXT[id])}</span>
              {criterionActive(filter, id) ? <span aria-hidden="true" data-active-dot className="size-2 rounded-full bg-primary" /> : null}
            </TabsTrigger>
          ))}
        </TabsList>
        <div className="min-h-56 flex-1 p-4">
          <TabsContent value="date">
            <DateCriterion filter={filter} setFilter={setFilter} />
          </TabsContent>
          <TabsContent value="amount">
            <AmountCriterion filter={filter} setFilter={setFilter} />
          </TabsContent>
          <TabsContent value="type">
            <Select
              value={filter.type ?? "all"}
              onValueChange={(value) => setFilter((f) => ({ ...f, type: value === "all" ? undefined : (value as ActivityFilter["type"]) }))}
            >
              <SelectTrigger aria-label={filterText(locale, "type")}>
                <SelectValue placeholder={filterText(locale, "allTypes")} />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="all">{txText(locale, "txAll")}</SelectItem>
                {TYPE_FILTERS.map((type) => (
                  <SelectItem key={type} value={type}>
                    {typeLabel(locale, type)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </TabsContent>
          <TabsContent value="status">
            <Select
              value={filter.status ?? ""}
              onValueChange={(value) => setFilter((f) => ({ ...f, status: value === "all" ? undefined : (value as ActivityFilter["status"]) }))}
            >
              <SelectTrigger aria-label={filterText(locale, "status")}>
                <SelectValue placeholder={txText(locale, "txAllStatuses")} />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="all">{txText(locale, "txAll")}</SelectItem>
                {STATUS_FILTERS.map((status) => (
                  <SelectItem key={status} value={status}>
                    {statusLabel(locale, status)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </TabsContent>
          <TabsContent value="wallet" className="flex flex-col gap-2">
            <Input
              aria-label={filterText(locale, "walletAddress")}
              aria-describedby="activity-wallet-hint"
              placeholder={filterText(locale, "searchWallet")}
              value={filter.walletSearch}
              onChange={(event) => {
                const walletSearch = event.target.value;
                setFilter((f) => ({ ...f, walletSearch }));
              }}
            />
            <p id="activity-wallet-hint" className="text-xs text-muted-foreground">
              {txText(locale, "txActivitySearchHint")}
            </p>
          </TabsContent>
          <TabsContent value="transaction">
            <Input
              aria-label={filterText(locale, "transactionId")}
              placeholder={filterText(locale, "searchTransaction")}
              value={filter.transactionSearch}
              onChange={(event) => {
                const transactionSearch = event.target.value;
                setFilter((f) => ({ ...f, transactionSearch }));
              }}
            />
          </TabsContent>
        </div>
      </Tabs>
      <div className="flex justify-end border-t p-2">
        <Button tone="ghost" size="sm" onClick={() => setFilter(() => ({ ...DEFAULT_FILTER }))}>
          {filterText(locale, "clearAll")}
        </Button>
      </div>
    </div>
  );
}

function DateCriterion({ filter, setFilter }: { filter: ActivityFilter; setFilter: SetFilter }) {
  const { locale } = useLocale();
  return (
    <div className="flex flex-col gap-3">
      <Select
        value={filter.datePreset}
        onValueChange={(value) => setFilter((f) => ({ ...f, datePreset: value as DatePreset }))}
      >
        <SelectTrigger aria-label={filterText(locale, "dateRange")}>
          <SelectValue placeholder={filterText(locale, "selectRange")} />
        </SelectTrigger>
        <SelectContent>
          {DATE_PRESETS.map((preset) => (
            <SelectItem key={preset} value={preset}>
              {txText(locale, PRESET_KEYS[preset])}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      {filter.datePreset === "custom" ? (
        <div className="flex flex-wrap gap-2">
          <DayButton
            label={filterText(locale, "from")}
            day={filter.customDateFrom}
            onPick={(day) => setFilter((f) => ({ ...f, customDateFrom: day }))}
          />
          <DayButton
            label={filterText(locale, "to")}
            day={filter.customDateTo}
            onPick={(day) => setFilter((f) => ({ ...f, customDateTo: day }))}
          />
        </div>
      ) : null}
    </div>
  );
}

/** A day's name for assistive technology: the full date, with the digits the calendar shows. */
function fullDayText(locale: string, day: Date): string {
  return new Intl.DateTimeFormat(locale, { dateStyle: "full", numberingSystem: "latn" }).format(day);
}

function DayButton({ label, day, onPick }: { label: string; day: Date | undefined; onPick: (day: Date) => void }) {
  const { locale } = useLocale();
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button ref={trigger} tone="outline" size="sm" aria-label={day === undefined ? label : `${label}: ${pickedDayText(locale, day)}`}>
          <CalendarIcon aria-hidden="true" />
          {day === undefined ? label : pickedDayText(locale, day)}
        </Button>
      </PopoverTrigger>
      <PopoverContent
        className="w-auto p-2"
        align="start"
        aria-label={label}
        onCloseAutoFocus={(event) => {
          // Back to the button that opened it, also after a day was picked inside.
          event.preventDefault();
          trigger.current?.focus();
        }}
      >
        <Calendar
          mode="single"
          autoFocus
          selected={day}
          defaultMonth={day}
          locale={pickerLocale(locale)}
          labels={{ labelDayButton: (date) => fullDayText(locale, date) }}
          onSelect={(picked) => {
            if (picked !== undefined) onPick(picked);
            setOpen(false);
          }}
        />
      </PopoverContent>
    </Popover>
  );
}

function AmountCriterion({ filter, setFilter }: { filter: ActivityFilter; setFilter: SetFilter }) {
  const { locale } = useLocale();
  const [unit, setUnit] = useState<AmountUnit>("sats");
  const [typed, setTyped] = useState({ exact: "", min: "", max: "" });

  // Refill from the filter when what is stored no longer matches what was typed (a clear, a chip).
  useEffect(() => {
    setTyped((current) => {
      const refill = (text: string, stored: string | undefined) =>
        parseAmountInput(text, unit) === stored ? text : amountInputText(stored, unit);
      const next = {
        exact: refill(current.exact, filter.amountExact),
        min: refill(current.min, filter.amountMin),
        max: refill(current.max, filter.amountMax),
      };
      return next.exact === current.exact && next.min === current.min && next.max === current.max ? current : next;
    });
  }, [filter.amountExact, filter.amountMin, filter.amountMax, filter.amountType, unit]);

  const input = (bound: "exact" | "min" | "max", placeholder: string, label: string) => {
    const member = bound === "exact" ? "amountExact" : bound === "min" ? "amountMin" : "amountMax";
    return (
      <Input
        inputMode="decimal"
        aria-label={label}
        placeholder={placeholder}
        value={typed[bound]}
        onChange={(event) => {
          const text = event.target.value;
          setTyped((current) => ({ ...current, [bound]: text }));
          const sats = parseAmountInput(text, unit);
          setFilter((f) => ({ ...f, [member]: sats }));
        }}
        className="technical-value"
      />
    );
  };

  // the unit as the reader names it; "sats" and "BTC" stay the filter's own codes
  const unitWord = (choice: AmountUnit) => (choice === "sats" ? satsUnit(locale) : choice);
  const single = `0 ${unitWord(unit)}`;
  const typeLabelText = txText(locale, AMOUNT_KEYS[filter.amountType]);
  return (
    <div className="flex flex-col gap-3">
      <div role="group" aria-label={activityExtraText(locale, "amountUnit")} className="inline-flex w-fit rounded-md border p-0.5">
        {(["sats", "BTC"] as const).map((choice) => (
          <button
            key={choice}
            type="button"
            aria-pressed={unit === choice}
            className={cn("rounded px-3 py-1 text-xs", unit === choice ? "bg-primary text-primary-foreground" : "hover:bg-muted")}
            onClick={() => {
              if (choice === unit) return;
              setUnit(choice);
              setTyped({ exact: "", min: "", max: "" });
              setFilter((f) => ({ ...f, amountExact: undefined, amountMin: undefined, amountMax: undefined }));
            }}
          >
            {unitWord(choice)}
          </button>
        ))}
      </div>
      <Select value={filter.amountType} onValueChange={(value) => setFilter((f) => ({ ...f, amountType: value as AmountType }))}>
        <SelectTrigger aria-label={filterText(locale, "amount")}>
          <SelectValue placeholder={filterText(locale, "selectCriteria")} />
        </SelectTrigger>
        <SelectContent>
          {AMOUNT_TYPES.map((type) => (
            <SelectItem key={type} value={type}>
              {txText(locale, AMOUNT_KEYS[type])}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      {filter.amountType === "exact" ? input("exact", single, typeLabelText) : null}
      {filter.amountType === "min" ? input("min", single, typeLabelText) : null}
      {filter.amountType === "max" ? input("max", single, typeLabelText) : null}
      {filter.amountType === "range" ? (
        <div className="flex gap-2">
          {input("min", filterText(locale, "min"), filterText(locale, "min"))}
          {input("max", filterText(locale, "max"), filterText(locale, "max"))}
        </div>
      ) : null}
    </div>
  );
}
