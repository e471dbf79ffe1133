// Matching one statement line to the invoices (money in) or payroll runs (money out) it settles.
import { useState } from 'react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { DecimalInput, FormDialog } from '@/core/ui';
import { matchingApi, type MatchCandidate, type Settlement, type StatementLine } from './api';
import { centsText, leftToSettle, nextAmount } from './matchRules';

const keyOf = (c: MatchCandidate) => `${c.document_type}-${c.document_id}`;

export function MatchLineDialog({
  line,
  onClose,
  onMatched,
}: {
  line: StatementLine;
  onClose: () => void;
  onMatched: () => void;
}) {
  const { portfolioId, requireId } = usePortfolioScope();
  const offered = useResource(
    portfolioId === undefined ? null : () => matchingApi.candidates(portfolioId, line.id),
    [portfolioId, line.id],
    {
      errorMessage: 'Failed to load the documents',
    },
  );
  const [chosen, setChosen] = useState<Record<string, string>>({});
  const matching = useMutation(
    (settlements: Settlement[]) => matchingApi.match(requireId(), line.id, settlements),
    [portfolioId],
    {
      errorMessage: 'Failed to match the line',
    },
  );
  const candidates = offered.data?.candidates ?? [];
  const left = leftToSettle(line.amount, Object.values(chosen));
  const toggle = (c: MatchCandidate, on: boolean) =>
    setChosen((current) => {
      const next = { ...current };
      if (on) next[keyOf(c)] = nextAmount(line.amount, c.open_amount, Object.values(current));
      else delete next[keyOf(c)];
      return next;
    });
  const submit = async () => {
    const settlements = candidates
      .filter((c) => chosen[keyOf(c)] !== undefined)
      .map((c) => ({ document_type: c.document_type, document_id: c.document_id, amount: chosen[keyOf(c)] }));
    const result = await matching.run(settlements);
    if (result.ok) onMatched();
  };

  return (
    <FormDialog
      open
      title="Match statement line"
      description={`${formatDate(line.line_date)} · ${line.description} · ${formatMoney(line.amount)}`}
      busy={matching.pending}
      error={matching.error ?? offered.error}
      submitLabel={matching.pending ? 'Matching…' : 'Confirm match'}
      submitDisabled={left !== 0 || Object.keys(chosen).length === 0}
      onClose={onClose}
      onSubmit={submit}
    >
      {offered.loading ? <p className="text-sm">Loading…</p> : null}
      {!offered.loading && candidates.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {Number(line.amount) > 0 ? 'No open invoices to match.' : 'No unpaid payroll runs to match.'}
        </p>
      ) : null}
      <ul className="space-y-2" aria-label="Documents the line may settle">
        {candidates.map((c) => {
          const key = keyOf(c);
          const on = chosen[key] !== undefined;
          return (
            <li key={key} className="rounded-md border border-border p-2 text-sm">
              <div className="flex items-center justify-between gap-2">
                <label className="flex items-center gap-2">
                  <input type="checkbox" checked={on} onChange={(e) => toggle(c, e.target.checked)} />
                  <span>
                    <span className="font-medium">{c.number}</span> · {c.name} · {formatDate(c.date)}
                  </span>
                </label>
                <span>
                  owes {formatMoney(c.open_amount)} · match {c.score}%
                </span>
              </div>
              {on ? (
                <div className="mt-2 flex items-center gap-2">
                  <label htmlFor={`settle-${key}`}>Amount for {c.number}</label>
                  <DecimalInput
                    id={`settle-${key}`}
                    className="w-32"
                    value={chosen[key]}
                    onChange={(text) => setChosen((current) => ({ ...current, [key]: text }))}
                  />
                </div>
              ) : null}
            </li>
          );
        })}
      </ul>
      <p className="text-sm" data-testid="match-left">
        {left === 0 ? 'The amounts add up to the line.' : `Left to settle: ${formatMoney(centsText(left))}`}
      </p>
    </FormDialog>
  );
}
