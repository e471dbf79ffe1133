import { useEffect, useMemo, useRef, useState } from 'react';
import { Check, ChevronsUpDown } from 'lucide-react';
import { readDecimal } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { AmountField, Button, Input, Label } from '@/core/ui';
import { Popover, PopoverContent, PopoverTrigger } from '@/core/ui/Popover';
import { readTaxRates, taxRatesApi } from './api';
import { defaultRatePreset, parsePercentage, ratePercentage, type TaxRate } from './taxRateRules';

/**
 * Loads a portfolio's rates for a document editor and, once, presets its default rate while the
 * document's tax is still 0. A failed load leaves no rates: the picker then offers a plain number.
 */
export function useTaxRateChoice(
  portfolioId: string | number | undefined,
  percentage: number,
  setPercentage: (value: number) => void,
) {
  const [selectedKey, setSelectedKey] = useState<string | undefined>(undefined);
  const latest = useRef({ percentage, setPercentage });
  latest.current = { percentage, setPercentage };
  const loaded = useResource(portfolioId === undefined ? null : async () => readTaxRates(await taxRatesApi.list(portfolioId)), [
    portfolioId,
  ]);
  const rates = useMemo(() => (loaded.error ? [] : (loaded.data ?? [])), [loaded.data, loaded.error]);

  // The preset happens once per loaded list, never again when the user picks something else.
  useEffect(() => {
    const preset = defaultRatePreset(rates, latest.current.percentage);
    if (!preset) return;
    setSelectedKey(preset.key);
    latest.current.setPercentage(preset.percentage);
  }, [rates]);

  return { rates, loading: loaded.loading, selectedKey, setSelectedKey };
}

/** The plain number field used without rates: values outside 0–100 are refused with a message. */
function PercentageInput({ percentage, onChange }: { percentage: number; onChange: (value: number) => void }) {
  const [text, setText] = useState(String(percentage));
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    // A value set from outside (a preset, a loaded document) replaces what is shown.
    setText((shown) => (readDecimal(shown) === percentage ? shown : String(percentage)));
  }, [percentage]);
  return (
    <AmountField
      id="tax-rate-percentage-input"
      label="Tax Rate (%)"
      rule={{ max: 100, decimals: 2 }}
      value={text}
      error={error}
      onChange={(typed) => {
        setText(typed);
        // An emptied field is being retyped: nothing to refuse or report yet.
        if (typed.trim() === '') {
          setError(null);
          return;
        }
        const parsed = parsePercentage(typed);
        if ('error' in parsed) {
          setError(parsed.error);
          return;
        }
        setError(null);
        onChange(parsed.value);
      }}
    />
  );
}

/** The "Tax Rate (%)" field of a document: a searchable rate list, or a number without rates. */
export default function TaxRatePicker({
  rates,
  loading,
  selectedKey,
  percentage,
  onChange,
}: {
  rates: TaxRate[];
  loading: boolean;
  selectedKey: string | undefined;
  percentage: number;
  onChange: (key: string | undefined, percentage: number) => void;
}) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const matches = useMemo(
    () =>
      rates.filter((rate) =>
        String(rate.name ?? '')
          .toLowerCase()
          .includes(query.trim().toLowerCase()),
      ),
    [rates, query],
  );

  if (rates.length === 0 && !loading) {
    return <PercentageInput percentage={percentage} onChange={(value) => onChange(undefined, value)} />;
  }

  const chosen = rates.find((rate) => String(rate.id) === selectedKey);
  const closedText = loading
    ? 'Loading tax rates...'
    : selectedKey === 'none'
      ? 'None (0%)'
      : chosen
        ? `${chosen.name} (${ratePercentage(chosen)}%)`
        : 'Select tax rate';

  const choose = (key: string, value: number) => {
    onChange(key, value);
    setOpen(false);
  };
  const option = (key: string, label: string, value: number) => (
    <li key={key} role="option" aria-selected={selectedKey === key}>
      <button
        type="button"
        className="flex w-full items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-muted"
        onClick={() => choose(key, value)}
      >
        <Check className={`h-4 w-4 ${selectedKey === key ? 'opacity-100' : 'opacity-0'}`} aria-hidden="true" />
        <span className="flex-1">{label}</span>
        <span className="text-muted-foreground">{value}%</span>
      </button>
    </li>
  );

  return (
    <div className="space-y-1.5">
      <Label>Tax Rate (%)</Label>
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <Button
            variant="outline"
            role="combobox"
            aria-expanded={open}
            aria-label="Tax Rate (%)"
            className="w-full justify-between font-normal"
          >
            <span className="truncate">{closedText}</span>
            <ChevronsUpDown className="h-4 w-4 opacity-50" aria-hidden="true" />
          </Button>
        </PopoverTrigger>
        <PopoverContent>
          <Input autoFocus placeholder="Search tax rates..." value={query} onChange={(event) => setQuery(event.target.value)} />
          <ul role="listbox" className="mt-2 max-h-64 overflow-y-auto">
            {option('none', 'None', 0)}
            {matches.map((rate) => option(String(rate.id), String(rate.name ?? ''), ratePercentage(rate)))}
            {matches.length === 0 ? <li className="px-2 py-2 text-sm text-muted-foreground">No rates found.</li> : null}
          </ul>
        </PopoverContent>
      </Popover>
    </div>
  );
}
