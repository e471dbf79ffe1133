import { useState } from 'react';
import { Button } from '@/core/ui';
import { UnmatchedBankLines } from '../bank/UnmatchedBankLines';
import { JournalEditDialog } from './JournalEditDialog';
import { TransactionListLayout } from './TransactionListLayout';
import type { TransactionRecord } from './transactionRules';
import { useTransactionList } from './useTransactionList';

export default function UnallocatedTransactionsView() {
  const list = useTransactionList('unallocated');
  const [editing, setEditing] = useState<TransactionRecord | null>(null);
  return (
    <>
      <TransactionListLayout
        kind="unallocated"
        title="Unallocated Transactions"
        subtitle="Transactions that still need allocation."
        list={list}
        actions={(row) => (
          <Button size="sm" variant="outline" onClick={() => setEditing(row)}>
            Edit / Convert
          </Button>
        )}
      />
      <div className="mt-6">
        <UnmatchedBankLines />
      </div>
      <JournalEditDialog transaction={editing} onClose={() => setEditing(null)} onSaved={list.list.reload} />
    </>
  );
}
