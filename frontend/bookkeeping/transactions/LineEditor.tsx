// Journal lines being edited: account, description, debit and credit, with their totals.
import { Button, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { choosableAccounts, type LedgerAccount } from '../accounts/accountRules';
import { useInputVatCodes } from '../vat/useInputVatCodes';
import { editorTotals, emptyEditorLine, type EditorLine } from './transactionRules';

export function LineEditor({
  lines,
  onChange,
  accounts,
  loading,
  showDiff = false,
  withVat = true,
}: {
  lines: EditorLine[];
  onChange: (lines: EditorLine[]) => void;
  accounts: LedgerAccount[];
  loading: boolean;
  showDiff?: boolean;
  /** Offer an input VAT code per line (not on opening balances, which carry no VAT). */
  withVat?: boolean;
}) {
  const totals = editorTotals(lines);
  const vatCodes = useInputVatCodes();
  const set = (key: string, patch: Partial<EditorLine>) => onChange(lines.map((l) => (l.key === key ? { ...l, ...patch } : l)));
  return (
    <div className="space-y-2">
      {lines.map((line, index) => {
        const n = index + 1;
        return (
          <div key={line.key} className="grid items-end gap-2 md:grid-cols-[2fr_2fr_1fr_1fr_1fr_auto]" data-testid="editor-line">
            <label className="text-xs">
              Line {n} Account *
              <Select
                aria-label={`Line ${n} account`}
                value={line.account_id}
                onChange={(e) => set(line.key, { account_id: e.target.value })}
              >
                <option value="">{loading ? 'Loading...' : 'Select account'}</option>
                {choosableAccounts(accounts, line.account_id).map((a) => (
                  <option key={a.id} value={String(a.id)}>
                    {a.account_code} - {a.account_name}
                    {a.is_active === false ? ' (inactive)' : ''}
                  </option>
                ))}
              </Select>
            </label>
            <Input
              aria-label={`Line ${n} description`}
              placeholder="Line description"
              value={line.description}
              onChange={(e) => set(line.key, { description: e.target.value })}
            />
            <Input
              aria-label={`Line ${n} debit`}
              type="number"
              step="0.01"
              placeholder="Debit"
              value={line.debit}
              onChange={(e) => set(line.key, { debit: e.target.value })}
            />
            <Input
              aria-label={`Line ${n} credit`}
              type="number"
              step="0.01"
              placeholder="Credit"
              value={line.credit}
              onChange={(e) => set(line.key, { credit: e.target.value })}
            />
            {withVat ? (
              <Select
                aria-label={`Line ${n} VAT code`}
                value={line.vat_code ?? ''}
                onChange={(e) => set(line.key, { vat_code: e.target.value })}
              >
                <option value="">No VAT code</option>
                {vatCodes.map((c) => (
                  <option key={c.code} value={c.code}>
                    {c.code} ({c.rate}%) {c.name}
                  </option>
                ))}
              </Select>
            ) : null}
            <Button
              size="sm"
              variant="ghost"
              disabled={lines.length <= 2}
              onClick={() => onChange(lines.filter((l) => l.key !== line.key))}
            >
              Remove line
            </Button>
          </div>
        );
      })}
      <div className="flex flex-wrap items-center justify-between gap-2">
        <Button size="sm" variant="outline" onClick={() => onChange([...lines, emptyEditorLine()])}>
          Add line
        </Button>
        <p className="text-sm" data-testid="editor-totals">
          Totals: Debits {(totals.debits / 100).toFixed(2)} · Credits {(totals.credits / 100).toFixed(2)}
          {showDiff ? ` · Diff ${(totals.difference / 100).toFixed(2)}${totals.difference === 0 ? ' (balanced)' : ''}` : ''}
        </p>
      </div>
    </div>
  );
}
