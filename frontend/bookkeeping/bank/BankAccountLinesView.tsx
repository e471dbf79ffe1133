// One bank account: its details, balances and statement lines by status.
import { useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import { formatDateTime } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, Field } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { BankLinesTable } from './BankLinesTable';
import { bankApi, kindLabel } from './bankApi';

export default function BankAccountLinesView() {
  const { bankAccountId = '' } = useParams();
  const navigate = useNavigate();
  const { portfolioId } = usePortfolioScope();
  const [status, setStatus] = useState('');
  const account = useResource(
    portfolioId === undefined ? null : () => bankApi.account(portfolioId, bankAccountId),
    [portfolioId, bankAccountId],
    { errorMessage: 'Failed to load the bank account' },
  );
  const a = account.data;

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <p className="text-sm">
            <Link className="underline-offset-2 hover:underline" to="/bookkeeping/bank-accounts">
              Bank accounts
            </Link>
          </p>
          <h1 className="text-2xl font-semibold">{a ? a.name : 'Bank account'}</h1>
          {a ? (
            <p className="text-sm text-muted-foreground">
              {kindLabel(a.kind)}
              {a.bank_name ? ` · ${a.bank_name}` : ''}
              {a.account_number ? ` · ${a.account_number}` : ''} · ledger {a.ledger_account_code} {a.ledger_account_name}
            </p>
          ) : null}
        </div>
        <Button onClick={() => navigate(`/bookkeeping/bank-accounts/import?account=${bankAccountId}`)}>Import statement</Button>
      </div>
      <ErrorBanner message={account.error} />
      {a ? (
        <Card>
          <CardContent className="grid gap-4 pt-6 text-sm sm:grid-cols-4">
            <div>
              <p className="text-muted-foreground">Statement balance</p>
              <p className="text-lg font-semibold tabular-nums" data-testid="bank-statement-balance">
                {formatMoney(a.statement_balance)}
              </p>
            </div>
            <div>
              <p className="text-muted-foreground">Ledger balance</p>
              <p className="text-lg font-semibold tabular-nums">{formatMoney(a.ledger_balance)}</p>
            </div>
            <div>
              <p className="text-muted-foreground">Lines (unmatched)</p>
              <p className="text-lg font-semibold tabular-nums">
                {a.line_count} ({a.unmatched_count})
              </p>
            </div>
            <div>
              <p className="text-muted-foreground">Last import</p>
              <p className="text-lg font-semibold">{formatDateTime(a.last_import_at)}</p>
            </div>
          </CardContent>
        </Card>
      ) : null}
      <Field label="Show" htmlFor="bank-lines-status" className="max-w-xs">
        <Select id="bank-lines-status" value={status} onChange={(e) => setStatus(e.target.value)}>
          <option value="">Every line</option>
          <option value="unmatched">Unmatched</option>
          <option value="allocated">Allocated</option>
          <option value="matched">Matched</option>
          <option value="excluded">Excluded</option>
        </Select>
      </Field>
      {a ? (
        <BankLinesTable bankAccountId={a.id} ledgerAccountId={a.ledger_account_id} status={status} onAllocated={account.reload} />
      ) : null}
    </div>
  );
}
