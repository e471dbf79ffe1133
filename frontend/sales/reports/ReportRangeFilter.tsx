import { useState } from 'react';
import { Button, Input, Label } from '@/core/ui';
import { PRESETS } from './api';

export interface RangeChoice {
  preset: string;
  from: string;
  to: string;
}

/** Presets, or a custom period applied with both dates set. */
export default function ReportRangeFilter({ value, onChange }: { value: RangeChoice; onChange: (next: RangeChoice) => void }) {
  const [from, setFrom] = useState(value.from);
  const [to, setTo] = useState(value.to);
  const choosePreset = (preset: string) => {
    setFrom('');
    setTo('');
    onChange({ preset, from: '', to: '' });
  };
  return (
    <div className="flex flex-wrap items-end gap-2" role="group" aria-label="Report period">
      {PRESETS.map((preset) => (
        <Button
          key={preset}
          size="sm"
          variant={value.preset === preset && !value.from ? 'primary' : 'outline'}
          aria-pressed={value.preset === preset && !value.from}
          onClick={() => choosePreset(preset)}
        >
          {preset.replace('_', ' ')}
        </Button>
      ))}
      <div className="flex flex-col gap-1">
        <Label htmlFor="report-from">From</Label>
        <Input id="report-from" type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
      </div>
      <div className="flex flex-col gap-1">
        <Label htmlFor="report-to">To</Label>
        <Input id="report-to" type="date" value={to} onChange={(e) => setTo(e.target.value)} />
      </div>
      <Button size="sm" disabled={!from || !to} onClick={() => onChange({ preset: '', from, to })}>
        Apply
      </Button>
      {(from || to) && (
        <Button size="sm" variant="ghost" onClick={() => choosePreset('last_30d')}>
          Reset
        </Button>
      )}
    </div>
  );
}
