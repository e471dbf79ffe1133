import { useNavigate } from 'react-router';
import { Button } from '@/core/ui';
import { TransactionListLayout } from './TransactionListLayout';
import { useTransactionList } from './useTransactionList';

export default function TransactionListView() {
  const navigate = useNavigate();
  const list = useTransactionList('all');
  return (
    <TransactionListLayout
      kind="all"
      title="Transactions"
      subtitle="Header-level transactions from the new endpoint."
      list={list}
      extraButtons={
        <>
          <Button variant="outline" onClick={() => navigate('/bookkeeping/journal')}>
            Journal Entry
          </Button>
          <Button onClick={() => navigate('/bookkeeping/transactions/batch')}>Batch Add</Button>
        </>
      }
    />
  );
}
