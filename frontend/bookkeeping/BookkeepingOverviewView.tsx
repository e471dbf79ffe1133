import { useState } from 'react';
import { useNavigate } from 'react-router';
import { isSuccess, requireSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { formatMoney, toAmount } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { bookFigures } from './accounts/accountRules';
import { AccountCreateDialog } from './accounts/AccountDialogs';
import { FinancialYearCard } from './statements/FinancialYearCard';
import { overviewFigures } from './statements/statementRules';
import { statementObject, statementsApi } from './statements/statementsApi';
import { BooksClosingCard } from './BooksClosingCard';
import { ControlChecksCard } from './postings/ControlChecksCard';
import { ledgerApi, readAccounts, readJournalEntries } from './api';

export default function BookkeepingOverviewView() {
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [creating, setCreating] = useState(false);
  const snapshot = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          const today = todayLocal();
          const [accounts, entries, sheetReply] = await Promise.all([
            ledgerApi.accounts(portfolioId),
            ledgerApi.journalEntries(portfolioId, 1, 20),
            statementsApi.getBalanceSheet(portfolioId, today),
          ]);
          const sheet = statementObject(requireSuccess(sheetReply, 'Failed to load the balance sheet'));
          const yearStart = typeof sheet.financial_year_start === 'string' ? sheet.financial_year_start : null;
          const yearProfitLoss = yearStart
            ? statementObject(
                requireSuccess(
                  await statementsApi.getProfitLoss(portfolioId, yearStart, today),
                  'Failed to load the profit and loss',
                ),
              )
            : null;
          const list = isSuccess(accounts) ? readAccounts(accounts) : [];
          return {
            figures: overviewFigures(sheet, yearProfitLoss, bookFigures(list)),
            entries: isSuccess(entries) ? readJournalEntries(entries) : [],
          };
        },
    [portfolioId],
    { errorMessage: 'Failed loading bookkeeping overview' },
  );
  const figures = snapshot.data?.figures ?? { revenue: 0, expenses: 0, netIncome: 0, netWorth: 0 };
  const entries = (snapshot.data?.entries ?? []).slice(0, 5);

  const cards: { title: string; value: number; signed?: boolean }[] = [
    { title: 'Total Revenue', value: figures.revenue },
    { title: 'Total Expenses', value: figures.expenses },
    { title: 'Net Income', value: figures.netIncome, signed: true },
    { title: 'Net Worth', value: figures.netWorth, signed: true },
  ];

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Bookkeeping Overview</h1>
          <p className="text-sm text-muted-foreground">High level financial snapshot</p>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" onClick={() => navigate('/bookkeeping/accounts')}>
            Accounts
          </Button>
          <Button variant="outline" onClick={() => navigate('/bookkeeping/transactions')}>
            Transactions
          </Button>
          <Button variant="outline" onClick={() => navigate('/bookkeeping/transactions/batch')}>
            Add Transactions
          </Button>
          <Button variant="outline" onClick={() => navigate('/bookkeeping/journal')}>
            Journal Entry
          </Button>
          <Button onClick={() => setCreating(true)} disabled={!currentPortfolio}>
            Add Account
          </Button>
        </div>
      </div>
      {portfolioId === undefined ? null : <FinancialYearCard portfolioId={portfolioId} />}
      <BooksClosingCard />
      <ControlChecksCard />
      <ErrorBanner message={snapshot.error} />
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        {cards.map((card) => (
          <Card key={card.title} data-testid={`overview-card-${card.title}`}>
            <CardContent className="pt-6">
              <p className="text-sm text-muted-foreground">{card.title}</p>
              <p
                className={`text-2xl font-semibold ${card.signed ? (card.value >= 0 ? 'text-success' : 'text-destructive') : ''}`}
              >
                {formatMoney(card.value)}
              </p>
            </CardContent>
          </Card>
        ))}
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Recent Journal Entries</CardTitle>
        </CardHeader>
        <CardContent>
          {entries.length === 0 ? (
            <p className="text-sm text-muted-foreground">No journal entries recorded yet.</p>
          ) : (
            <ul className="divide-y divide-border">
              {entries.map((entry) => {
                const debit = toAmount(entry.debit_amount);
                return (
                  <li key={entry.id} className="flex items-center justify-between py-2 text-sm">
                    <div>
                      <p className="font-medium">{entry.description || 'Transaction'}</p>
                      <p className="text-muted-foreground">{formatDate(entry.transaction_date)}</p>
                    </div>
                    <span className={debit > 0 ? 'text-success' : 'text-destructive'}>
                      {debit > 0 ? `+${formatMoney(debit)}` : `-${formatMoney(entry.credit_amount)}`}
                    </span>
                  </li>
                );
              })}
            </ul>
          )}
        </CardContent>
      </Card>
      <AccountCreateDialog open={creating} onOpenChange={setCreating} onCreated={snapshot.reload} />
    </div>
  );
}
