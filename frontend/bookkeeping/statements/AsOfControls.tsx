import { Button, Input } from '@/core/ui';
import { AS_OF_PRESETS, asOfPreset } from './statementRules';

/** The as-of date of the balance sheet and trial balance: a picker, four presets and Refresh. */
export function AsOfControls({
  value,
  onChange,
  onRefresh,
}: {
  value: string;
  onChange: (date: string) => void;
  onRefresh: () => void;
}) {
  return (
    <div className="flex flex-wrap items-center gap-2 print:hidden">
      <label className="flex items-center gap-2 text-sm">
        As of
        <Input type="date" className="w-44" value={value} onChange={(e) => e.target.value && onChange(e.target.value)} />
      </label>
      {AS_OF_PRESETS.map((p) => (
        <Button key={p.key} size="sm" variant="ghost" onClick={() => onChange(asOfPreset(p.key, new Date()))}>
          {p.label}
        </Button>
      ))}
      <Button size="sm" variant="outline" onClick={onRefresh}>
        Refresh
      </Button>
    </div>
  );
}
